#pragma once

#include <functional>

#include "core/SoftCloseEvents.h"
#include "platform/io/DateTimeText.h"
#include "platform/scene/Component.h"

namespace Tessory::Managers {

// Treats a long stay in the background as a soft close. On a pause it notes the UTC time and
// lets listeners save; on a resume it measures the whole minutes away, tells listeners, and
// offers an interstitial after 1 to 30 minutes or returns to the dashboard after 31 or more.
class SoftCloseManager : public engine::Component, public SoftCloseEvents {
public:
    using VoidDelegate = std::function<void()>;

    static constexpr const char* SOFT_CLOSE_TIMER_KEY = "SoftCloseTimer";
    static constexpr int INTERSTITIAL_MIN_MINUTES = 1;
    static constexpr int INTERSTITIAL_MAX_MINUTES = 30;

    // Read by nothing in the game; kept for the editor.
    bool useEditorSoftClose = false;

    // Whole minutes of the last pause, set on each resume.
    static int SoftCloseMinutes() { return s_softCloseMinutes; }
    static void SetSoftCloseMinutes(int p_minutes) { s_softCloseMinutes = p_minutes; }

    // The pause time read back on the last resume.
    engine::DateTimeText::Seconds CachedDateTime() const { return _cachedDateTime; }

private:
    void Awake() override;
    void OnApplicationPause(bool p_paused) override;

    void Paused();
    void Resumed();

    static inline int s_softCloseMinutes = 0;
    engine::DateTimeText::Seconds _cachedDateTime = engine::DateTimeText::MinValue();
};

} // namespace Tessory::Managers
