#pragma once

#include "platform/sdk/AdTypes.h"
#include "platform/sdk/SdkEvent.h"

namespace engine {

// An interstitial or rewarded ad object of the ad SDK. Its events may be raised on any
// thread; each ad SDK documents which. Operations are called on the main thread.
class FullScreenAd {
public:
    FullScreenAd() = default;
    FullScreenAd(const FullScreenAd&) = delete;
    FullScreenAd& operator=(const FullScreenAd&) = delete;
    virtual ~FullScreenAd() = default;

    SdkEvent<> OnAdLoaded;
    SdkEvent<const AdError&> OnAdFailedToLoad;
    SdkEvent<> OnAdOpening;
    SdkEvent<> OnAdClosed;
    // Null when the SDK gives no error with the failure.
    SdkEvent<const AdError*> OnAdFailedToShow;
    SdkEvent<const AdValue&> OnPaidEvent;

    virtual void LoadAd(const AdRequest& p_request) = 0;
    virtual bool IsLoaded() const = 0;
    virtual void Show() = 0;
    // Abandons a load in progress and removes the ad from the screen; no event follows.
    virtual void Destroy() = 0;
    // Safe on any thread.
    virtual ResponseInfo GetResponseInfo() const = 0;
};

class InterstitialAd : public FullScreenAd {};

class RewardedAd : public FullScreenAd {
public:
    SdkEvent<const Reward&> OnUserEarnedReward;
};

} // namespace engine
