/*
 * Gives the ad managers their level, mute, preferences, date-time, setting, folder and platform
 * services through static functions. Preferences are kept in two in-process maps behind one mutex,
 * so values set here last until ResetPreferences or the end of the process. The level, mute and
 * platform calls consult an override first and otherwise give a fixed answer or do nothing.
 * Date-times travel as 19-character text, which FormatDateTime writes and ParseDateTime reads
 * back.
 */
#include "ads/AdsBridge.h"

#include <fmt/chrono.h>
#include <fmt/format.h>

#include <cctype>
#include <cstdlib>
#include <map>
#include <mutex>

namespace Tessory::Managers {
namespace {
// Stand-in store until the engine's preferences land on this branch.
struct Preferences {
    std::mutex mutex;
    std::map<std::string, std::string> texts;
    std::map<std::string, float> floats;
};

Preferences& Prefs() {
    // Allocated once and never deleted, so code running during static destruction can still lock
    // the mutex and read the maps.
    static auto* prefs = new Preferences;
    return *prefs;
}

// The bounds test comes first, so neither digit is read past the end; "07" gives 0 * 10 + 7 = 7,
// and p_out is left untouched on failure.
bool TwoDigits(const std::string& p_text, std::size_t p_at, int& p_out) {
    if (p_at + 2 > p_text.size() || !std::isdigit(static_cast<unsigned char>(p_text[p_at])) ||
        !std::isdigit(static_cast<unsigned char>(p_text[p_at + 1]))) {
        return false;
    }
    p_out = (p_text[p_at] - '0') * 10 + (p_text[p_at + 1] - '0');
    return true;
}
} // namespace

int AdsBridge::CurrentLevel() {
    return currentLevelOverride ? currentLevelOverride() : 1;
}

void AdsBridge::MuteMasterAudio(bool p_state) {
    if (muteOverride) {
        muteOverride(p_state);
    }
}

std::string AdsBridge::GetString(const std::string& p_key, const std::string& p_default) {
    std::lock_guard lock(Prefs().mutex);
    auto it = Prefs().texts.find(p_key);
    return it == Prefs().texts.end() ? p_default : it->second;
}

void AdsBridge::SetString(const std::string& p_key, const std::string& p_value) {
    std::lock_guard lock(Prefs().mutex);
    Prefs().texts[p_key] = p_value;
}

// Floats have their own map: a key written only by SetString is not found here and yields
// p_default, which is not stored.
float AdsBridge::GetFloat(const std::string& p_key, float p_default) {
    std::lock_guard lock(Prefs().mutex);
    auto it = Prefs().floats.find(p_key);
    return it == Prefs().floats.end() ? p_default : it->second;
}

void AdsBridge::SetFloat(const std::string& p_key, float p_value) {
    std::lock_guard lock(Prefs().mutex);
    Prefs().floats[p_key] = p_value;
}

void AdsBridge::ResetPreferences() {
    std::lock_guard lock(Prefs().mutex);
    Prefs().texts.clear();
    Prefs().floats.clear();
}

std::string AdsBridge::FormatDateTime(DateTime p_time) {
    // Flooring to midnight splits the value into date and time of day, also before 1970: 90061
    // seconds is one day plus 3661, giving "01/02/1970 01:01:01".
    const auto days = std::chrono::floor<std::chrono::days>(p_time);
    const std::chrono::year_month_day ymd{days};
    const std::chrono::hh_mm_ss hms{p_time - days};
    return fmt::format("{:02d}/{:02d}/{:04d} {:02d}:{:02d}:{:02d}", static_cast<unsigned>(ymd.month()),
                       static_cast<unsigned>(ymd.day()), static_cast<int>(ymd.year()), hms.hours().count(),
                       hms.minutes().count(), hms.seconds().count());
}

std::optional<AdsBridge::DateTime> AdsBridge::ParseDateTime(const std::string& p_text) {
    int month = 0, day = 0, yearHigh = 0, yearLow = 0, hour = 0, minute = 0, second = 0;
    // The length test runs first and makes the fixed index reads valid; the year is read as two
    // pairs, so "2024" becomes 20 * 100 + 24.
    if (p_text.size() != 19 || p_text[2] != '/' || p_text[5] != '/' || p_text[10] != ' ' ||
        p_text[13] != ':' || p_text[16] != ':' || !TwoDigits(p_text, 0, month) ||
        !TwoDigits(p_text, 3, day) || !TwoDigits(p_text, 6, yearHigh) || !TwoDigits(p_text, 8, yearLow) ||
        !TwoDigits(p_text, 11, hour) || !TwoDigits(p_text, 14, minute) || !TwoDigits(p_text, 17, second)) {
        return std::nullopt;
    }
    const std::chrono::year_month_day ymd{std::chrono::year{yearHigh * 100 + yearLow},
                                          std::chrono::month{static_cast<unsigned>(month)},
                                          std::chrono::day{static_cast<unsigned>(day)}};
    // Digits alone do not make a date: ok() rejects 02/30 or month 13, and year 0 falls below
    // MinDateTime.
    if (!ymd.ok() || ymd.year() < std::chrono::year{1} || hour > 23 || minute > 59 || second > 59) {
        return std::nullopt;
    }
    return std::chrono::sys_days{ymd} + std::chrono::hours{hour} + std::chrono::minutes{minute} +
           std::chrono::seconds{second};
}

AdsBridge::DateTime AdsBridge::MinDateTime() {
    return std::chrono::sys_days{std::chrono::year{1} / 1 / 1};
}

std::string AdsBridge::SettingText(const std::string& p_name) {
    const char* value = std::getenv(p_name.c_str());
    return value != nullptr ? value : "";
}

std::filesystem::path AdsBridge::DataFolder() {
    // An empty variable counts as unset; the path is only returned, not created.
    if (const char* dir = std::getenv("FIVEFOLD_DATA_DIR"); dir != nullptr && *dir != '\0') {
        return dir;
    }
    return std::filesystem::temp_directory_path() / "fivefold";
}

std::string AdsBridge::RuntimePlatform() {
    if (runtimePlatformOverride) {
        return *runtimePlatformOverride;
    }
#if defined(__ANDROID__)
    return "Android";
#elif defined(__APPLE__)
    return "IPhonePlayer";
#elif defined(_WIN32)
    return "WindowsPlayer";
#else
    return "LinuxPlayer";
#endif
}

} // namespace Tessory::Managers
