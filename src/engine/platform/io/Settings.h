#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>

namespace engine {

class SettingsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Settings come from the assets' config/fivefold.json (the shipped values: development ones in
// the source tree, release ones in a package), the player's settings.json in the user settings
// folder, an optional settings.json in the data folder, and environment variables, in that
// order of strength. Every key is the name of its environment variable, e.g.
// "FIVEFOLD_SERVER_HOST".
class Settings {
public:
    static constexpr const char* FILE_NAME = "settings.json";

    // Reads the files and the environment. Throws SettingsError naming the setting when a
    // known setting has the wrong type or length, or the assets' or data folder's file is
    // unreadable. The player's file in p_userConfigDir (none when empty) never stops a start:
    // a file with anything wrong in it is left out whole, with one error line that says why.
    static void Load(const std::filesystem::path& p_assetsDir, const std::filesystem::path& p_dataDir,
                     const std::filesystem::path& p_userConfigDir = {});
    // Load() from Paths::StreamingAssetsPath(), Paths::PersistentDataPath() and
    // Paths::UserConfigPath().
    static void LoadFromPaths();

    // Test hook: sets a value above every source, until Reset(). A known setting is checked
    // like any other source (throws SettingsError).
    static void Override(const std::string& p_name, const std::string& p_value);
    // Forgets the overrides; what Load read stays.
    static void Reset();

    // The strongest source: an override, a non-empty environment variable, settings.json in the
    // data folder, the player's settings.json, then the assets' file. Throws SettingsError for a known
    // setting whose environment value has the wrong shape. Int, Number and Flag log an error naming the
    // setting and return p_default when the text is not of their type.
    static std::optional<std::string> Find(const std::string& p_name);
    static std::string Text(const std::string& p_name, const std::string& p_default = {});
    static int Int(const std::string& p_name, int p_default);
    static double Number(const std::string& p_name, double p_default);
    static bool Flag(const std::string& p_name, bool p_default);
};

} // namespace engine
