#pragma once

#include "platform/scene/Event.h"

namespace Tessory::Data {

// The player's switches, kept in the preferences store as floats (1 on, 0 off) so that any
// part of the game may read them. An absent or unreadable key reads as the switch's default.
class GameSettings {
public:
    static constexpr const char* MUSIC_KEY = "Settings.Music";
    static constexpr const char* SOUNDS_KEY = "Settings.Sounds";
    static constexpr const char* HAPTICS_KEY = "Settings.Haptics";
    static constexpr const char* HARD_MODE_KEY = "Settings.HardMode";
    static constexpr const char* HIGH_CONTRAST_KEY = "Settings.HighContrast";

    static bool Music() { return Get(MUSIC_KEY, true); }
    static bool Sounds() { return Get(SOUNDS_KEY, true); }
    static bool Haptics() { return Get(HAPTICS_KEY, true); }
    static bool HardMode() { return Get(HARD_MODE_KEY, false); }
    static bool HighContrast() { return Get(HIGH_CONTRAST_KEY, false); }

    // Stores the switch; raises OnHighContrastChanged when that one changes.
    static void Set(const char* p_key, bool p_on);

    static inline engine::Event<bool> OnHighContrastChanged;

private:
    static bool Get(const char* p_key, bool p_default);
};

} // namespace Tessory::Data
