/*
 * Reads and writes on/off switches as floats in PlayerPrefs, with any other stored number falling
 * back to the default.
 */
#include "core/GameSettings.h"

#include <string_view>

#include "platform/io/PlayerPrefs.h"

namespace Tessory::Data {

bool GameSettings::Get(const char* p_key, bool p_default) {
    const float fallback = p_default ? 1.0f : 0.0f;
    const float value = engine::PlayerPrefs::GetFloat(p_key, fallback);
    // A hand-edited file may hold anything: only 1 and 0 are switches.
    if (value == 1.0f) {
        return true;
    }
    if (value == 0.0f) {
        return false;
    }
    return p_default;
}

void GameSettings::Set(const char* p_key, bool p_on) {
    // An absent key reads as the opposite of p_on, so its first write counts as a change; this
    // must run before SetFloat.
    const bool changed = Get(p_key, !p_on) != p_on;
    engine::PlayerPrefs::SetFloat(p_key, p_on ? 1.0f : 0.0f);
    if (changed && std::string_view(p_key) == HIGH_CONTRAST_KEY) {
        OnHighContrastChanged.Raise(p_on);
    }
}

} // namespace Tessory::Data
