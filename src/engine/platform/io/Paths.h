#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace engine {

class PathsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Where the game keeps its files. Each folder comes from, in decreasing strength: a setter
// (the command line uses it), an environment variable, then the platform default.
class Paths {
public:
    static constexpr const char* DATA_DIR_SETTING = "FIVEFOLD_DATA_DIR";
    static constexpr const char* ASSETS_DIR_SETTING = "FIVEFOLD_ASSETS_DIR";

    // The per-user writable folder: $XDG_DATA_HOME/fivefold (default ~/.local/share/fivefold).
    static std::filesystem::path PersistentDataPath();
    // The per-user settings folder: $XDG_CONFIG_HOME/fivefold (default ~/.config/fivefold).
    static std::filesystem::path UserConfigPath();
    // The read-only game data, unless overridden: beside an installed program (its
    // ../share/fivefold), the project's data/ folder for a program in its build tree, else
    // the folder the program was installed with.
    static std::filesystem::path StreamingAssetsPath();
    // The same search for a program at p_executable, without the overrides.
    static std::filesystem::path FindAssets(const std::filesystem::path& p_executable);

    static void SetPersistentDataPath(const std::filesystem::path& p_path);
    static void SetStreamingAssetsPath(const std::filesystem::path& p_path);
    // Forgets both setters (tests).
    static void Reset();
    // "~/x" with the home folder ($HOME) in front; any other path as it is.
    static std::string ExpandHome(const std::string& p_path);

    // Takes "--data-dir DIR", "--data-dir=DIR", "--assets DIR" and "--assets=DIR" out of the
    // arguments (p_argv[0] excluded), applies them and returns the others in order. Throws
    // PathsError when an option has no value.
    static std::vector<std::string> ApplyCommandLine(int p_argc, const char* const* p_argv);
};

} // namespace engine
