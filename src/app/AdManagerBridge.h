#pragma once

#include <functional>
#include <optional>

namespace Tessory::Managers {

// The few questions the soft close and the account ask of the ad manager, in one place, so
// that their tests can stand in for it. Without an ad manager in the scene no ad is shown
// or available.
class AdManagerBridge {
public:
    // A full-screen ad is on screen.
    static bool IsAdBeingShown();
    static bool IsInterstitialAdAvailable();
    // Shows the interstitial with no after-close action.
    static void ShowInterstitialAd();

    // Tests stand in for the ad manager with these until ResetStandIn().
    struct StandIn {
        std::function<bool()> isAdBeingShown;
        std::function<bool()> isInterstitialAdAvailable;
        std::function<void()> showInterstitialAd;
    };
    static void SetStandIn(StandIn p_standIn) { s_standIn = std::move(p_standIn); }
    static void ResetStandIn() { s_standIn.reset(); }

private:
    static inline std::optional<StandIn> s_standIn;
};

} // namespace Tessory::Managers
