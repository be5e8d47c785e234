/*
 * Holds a fixed table of on/off switches and reads or writes each as a float in PlayerPrefs. IsOn
 * and Set both find the table entry first, so an unknown key throws before the store is touched.
 * No value is cached here: each query goes back to PlayerPrefs.
 */
#include "core/GameSettings.h"

#include <stdexcept>
#include <string>

#include "platform/io/PlayerPrefs.h"

namespace Tessory::Data {

namespace {

constexpr SettingEntry SETTINGS[] = {
    {GameSettings::MUSIC_KEY, true, "Music", "Background music", E_SettingEffect::Music},
    {GameSettings::SOUNDS_KEY, true, "Sounds", "Keys, coins and effects", E_SettingEffect::Sounds},
    {GameSettings::HAPTICS_KEY, true, "Haptics", "Vibration on typing and results", E_SettingEffect::None},
    {GameSettings::HARD_MODE_KEY, false, "Hard mode", "Found letters must be used again",
     E_SettingEffect::HardMode},
    {GameSettings::HIGH_CONTRAST_KEY, false, "High contrast", "Orange and blue for every colour",
     E_SettingEffect::Palette},
};

bool Read(const SettingEntry& p_entry) {
    const float value = engine::PlayerPrefs::GetFloat(p_entry.key, p_entry.defaultOn ? 1.0f : 0.0f);
    // A hand-edited file may hold anything: only 1 and 0 are switches.
    if (value == 1.0f) {
        return true;
    }
    if (value == 0.0f) {
        return false;
    }
    // A stored 0.5 or NaN matches neither comparison and lands here, so Music would read as on and
    // Hard mode as off.
    return p_entry.defaultOn;
}

} // namespace

std::span<const SettingEntry> GameSettings::All() {
    return SETTINGS;
}

const SettingEntry& GameSettings::Get(std::string_view p_key) {
    for (const SettingEntry& entry : SETTINGS) {
        if (p_key == entry.key) {
            return entry;
        }
    }
    throw std::invalid_argument("GameSettings::Get(): no switch is stored as '" + std::string(p_key) + "'");
}

bool GameSettings::IsOn(std::string_view p_key) {
    return Read(Get(p_key));
}

void GameSettings::Set(std::string_view p_key, bool p_on) {
    const SettingEntry& entry = Get(p_key);
    // Must be read before the store is overwritten, or the old value is lost and no change is ever
    // seen.
    const bool changed = Read(entry) != p_on;
    engine::PlayerPrefs::SetFloat(entry.key, p_on ? 1.0f : 0.0f);
    // Raised after the write, so a handler that calls HighContrast() already gets the new value.
    if (changed && entry.effect == E_SettingEffect::Palette) {
        OnHighContrastChanged.Raise(p_on);
    }
}

} // namespace Tessory::Data
