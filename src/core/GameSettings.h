#pragma once

#include <span>
#include <string_view>

#include "platform/scene/Event.h"

namespace Tessory::Data {

// What a change of a switch does besides being stored.
enum class E_SettingEffect {
    // Nothing at once: read where it acts (haptics, at each haptic).
    None,
    // The music stops or starts.
    Music,
    // Sound effects fall silent or come back.
    Sounds,
    // Refused while an unfinished board has a judged row, so that no board mixes two rules.
    HardMode,
    // Every colour that tells letter states apart changes (OnHighContrastChanged).
    Palette,
};

// One switch of the settings pop-up.
struct SettingEntry {
    // The preference's name ("Settings.Music"); its toggle is named after what follows the dot.
    const char* key;
    bool defaultOn;
    const char* title;
    const char* subtitle;
    E_SettingEffect effect;
};

// The player's switches, kept in the preferences store as floats (1 on, 0 off) so that any
// part of the game may read them. An absent or unreadable key reads as the switch's default.
class GameSettings {
public:
    static constexpr const char* MUSIC_KEY = "Settings.Music";
    static constexpr const char* SOUNDS_KEY = "Settings.Sounds";
    static constexpr const char* HAPTICS_KEY = "Settings.Haptics";
    static constexpr const char* HARD_MODE_KEY = "Settings.HardMode";
    static constexpr const char* HIGH_CONTRAST_KEY = "Settings.HighContrast";

    // Every switch, in the order the settings pop-up lists them.
    static std::span<const SettingEntry> All();
    // The switch stored under p_key; throws std::invalid_argument for a key no switch has.
    static const SettingEntry& Get(std::string_view p_key);

    // Whether the switch is on; throws std::invalid_argument for an unknown key.
    static bool IsOn(std::string_view p_key);
    static bool Music() { return IsOn(MUSIC_KEY); }
    static bool Sounds() { return IsOn(SOUNDS_KEY); }
    static bool Haptics() { return IsOn(HAPTICS_KEY); }
    static bool HardMode() { return IsOn(HARD_MODE_KEY); }
    static bool HighContrast() { return IsOn(HIGH_CONTRAST_KEY); }

    // Stores the switch; raises OnHighContrastChanged when the palette's changes. Throws
    // std::invalid_argument for an unknown key.
    static void Set(std::string_view p_key, bool p_on);

    static inline engine::Event<bool> OnHighContrastChanged;
};

} // namespace Tessory::Data
