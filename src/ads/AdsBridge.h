#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace Tessory::Managers {

// What the ad and analytics managers need from the rest of the game and the engine: the
// player's level, the master mute, the preferences store, the stored date-time text, the
// data folder and the runtime platform. One place, so that the managers read as the
// behaviour they implement.
class AdsBridge {
public:
    using DateTime = std::chrono::sys_seconds;

    static int CurrentLevel();
    static void MuteMasterAudio(bool p_state);

    static std::string GetString(const std::string& p_key, const std::string& p_default);
    static void SetString(const std::string& p_key, const std::string& p_value);
    static float GetFloat(const std::string& p_key, float p_default);
    static void SetFloat(const std::string& p_key, float p_value);

    // "MM/dd/yyyy HH:mm:ss", invariant culture.
    static std::string FormatDateTime(DateTime p_time);
    static std::optional<DateTime> ParseDateTime(const std::string& p_text);
    static DateTime MinDateTime();

    static std::string SettingText(const std::string& p_name);
    static std::filesystem::path DataFolder();
    // "Android", "IPhonePlayer", "WindowsEditor", "LinuxPlayer", ...
    static std::string RuntimePlatform();

    // Test seams.
    static inline std::function<int()> currentLevelOverride;
    static inline std::function<void(bool)> muteOverride;
    static inline std::optional<std::string> runtimePlatformOverride;
    static void ResetPreferences();
};

} // namespace Tessory::Managers
