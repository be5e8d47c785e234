#pragma once

#include <functional>

namespace Tessory::Managers {

// The screens' calls into the ad manager, kept in one place. Without an ad manager in the
// scene (tests of a screen alone) no ad is ever available: an interstitial's after-close
// action runs at once and a rewarded ad's reward action never runs.
struct ScreenAds {
    // Runs p_afterCloseAction exactly once: after the interstitial closed, or at once.
    static void ShowInterstitialAdIfAvailable(std::function<void()> p_afterCloseAction);
    // Runs p_earnedRewardAction only when the reward was earned, after the ad closed.
    static void ShowRewardedAd(std::function<void()> p_earnedRewardAction);
    static bool IsBannerAdAvailable();
    static void ActivateBannerAd(bool p_state);
};

} // namespace Tessory::Managers
