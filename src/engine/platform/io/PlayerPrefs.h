#pragma once

#include <filesystem>
#include <string>

namespace engine {

// The preferences store: texts and floats by key, kept in one JSON file in the data folder
// ("prefs.json") that is rewritten crash-safely after every change. A key holds either a text
// or a float; reading it as the other kind gives the default. Safe to call from any thread.
//
// A prefs file that cannot be read is moved aside and logged, and the store starts empty; it is
// never overwritten.
class PlayerPrefs {
public:
    static constexpr const char* FILE_NAME = "prefs.json";

    static void SetString(const std::string& p_key, const std::string& p_value);
    static std::string GetString(const std::string& p_key, const std::string& p_default = {});
    static void SetFloat(const std::string& p_key, float p_value);
    static float GetFloat(const std::string& p_key, float p_default = 0.0f);

    static bool HasKey(const std::string& p_key);
    static void DeleteKey(const std::string& p_key);
    static void DeleteAll();

    // The file of the current data folder. The store follows Paths: when the data folder
    // changes, the next call reads the new folder's file.
    static std::filesystem::path FilePath();
    // Drops what is in memory; the next call reads the file again.
    static void Reload();
};

} // namespace engine
