/*
 * Passes ad requests on to the AdmobManager instance, which is looked up again on every call, so
 * no pointer to it is kept between calls.
 */
#include "screens/ScreenAds.h"

#include "ads/AdmobManager.h"

namespace Tessory::Managers {

void ScreenAds::ShowInterstitialAdIfAvailable(std::function<void()> p_afterCloseAction) {
    if (AdmobManager* ads = AdmobManager::Instance()) {
        ads->ShowInterstitialAdIfAvailable(std::move(p_afterCloseAction));
    } else if (p_afterCloseAction) {
        // The check above skips an empty function, because calling an empty std::function throws
        // std::bad_function_call.
        p_afterCloseAction();
    }
}

void ScreenAds::ShowRewardedAd(std::function<void()> p_earnedRewardAction) {
    if (AdmobManager* ads = AdmobManager::Instance()) {
        ads->ShowRewardedAd(std::move(p_earnedRewardAction));
    }
}

bool ScreenAds::IsBannerAdAvailable() {
    const AdmobManager* ads = AdmobManager::Instance();
    return ads != nullptr && ads->IsBannerAdAvailable();
}

void ScreenAds::ActivateBannerAd(bool p_state) {
    if (AdmobManager* ads = AdmobManager::Instance()) {
        ads->ActivateBannerAd(p_state);
    }
}

} // namespace Tessory::Managers
