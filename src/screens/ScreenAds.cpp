#include "screens/ScreenAds.h"

namespace Tessory::Managers {

void ScreenAds::ShowInterstitialAdIfAvailable(std::function<void()> p_afterCloseAction) {
    if (p_afterCloseAction) {
        p_afterCloseAction();
    }
}

void ScreenAds::ShowRewardedAd(std::function<void()>) {}

bool ScreenAds::IsBannerAdAvailable() {
    return false;
}

void ScreenAds::ActivateBannerAd(bool) {}

} // namespace Tessory::Managers
