#include "app/SoftCloseManager.h"

#include <chrono>
#include <limits>

#include "app/AdManagerBridge.h"
#include "core/DailyPuzzleManager.h"
#include "platform/io/PlayerPrefs.h"
#include "platform/io/WallClock.h"
#include "screens/ScreensManager.h"

namespace Tessory::Managers {
namespace {

// Whole minutes from p_from to p_to, truncated toward zero. Counted in microseconds: the
// earliest date-time is two thousand years back, too far for the clock's nanoseconds.
int WholeMinutes(engine::DateTimeText::Seconds p_from, engine::WallClock::TimePoint p_to) {
    using namespace std::chrono;
    const auto elapsed = time_point_cast<microseconds>(p_to) - time_point_cast<microseconds>(p_from);
    const auto minutes = duration_cast<std::chrono::minutes>(elapsed).count();
    if (minutes > std::numeric_limits<int>::max()) {
        return std::numeric_limits<int>::max();
    }
    if (minutes < std::numeric_limits<int>::min()) {
        return std::numeric_limits<int>::min();
    }
    return static_cast<int>(minutes);
}

} // namespace

void SoftCloseManager::Awake() {
    // A pause of an earlier run is never measured by this one.
    engine::PlayerPrefs::DeleteKey(SOFT_CLOSE_TIMER_KEY);
}

void SoftCloseManager::OnApplicationPause(bool p_paused) {
    if (p_paused) {
        Paused();
    } else {
        Resumed();
    }
}

void SoftCloseManager::Paused() {
    engine::PlayerPrefs::SetString(SOFT_CLOSE_TIMER_KEY,
                                   engine::DateTimeText::FormatInvariant(engine::WallClock::UtcNow()));
    OnBeforeSoftClose.Raise();
}

void SoftCloseManager::Resumed() {
    const auto now = engine::WallClock::UtcNow();
    const std::string stored =
        engine::PlayerPrefs::GetString(SOFT_CLOSE_TIMER_KEY, engine::DateTimeText::FormatInvariant(now));
    // An unreadable text counts as a pause since the earliest date-time: far over 30 minutes.
    _cachedDateTime = engine::DateTimeText::ParseInvariant(stored).value_or(engine::DateTimeText::MinValue());
    s_softCloseMinutes = WholeMinutes(_cachedDateTime, now);

    OnAfterSoftClose.Raise();

    if (s_softCloseMinutes >= INTERSTITIAL_MIN_MINUTES && s_softCloseMinutes <= INTERSTITIAL_MAX_MINUTES) {
        // The daily puzzle shows no ads, not even on the way back to it.
        const auto* daily = DailyPuzzleManager::Instance();
        if (AdManagerBridge::IsInterstitialAdAvailable() && (daily == nullptr || !daily->IsPlaying())) {
            AdManagerBridge::ShowInterstitialAd();
        }
    } else if (s_softCloseMinutes > INTERSTITIAL_MAX_MINUTES) {
        if (ScreensManager* screens = ScreensManager::Instance()) {
            screens->CloseAllScreens();
            screens->SetCurrentScreen(screens->dashboardScreen);
            screens->OpenScreenAction();
        }
    }
}

} // namespace Tessory::Managers
