#pragma once

#include "platform/sdk/AdTypes.h"
#include "platform/sdk/SdkEvent.h"

namespace engine {

// A banner of the ad SDK. A loaded banner shows itself without a Show call. Events may be
// raised on any thread; operations are called on the main thread.
class BannerView {
public:
    BannerView() = default;
    BannerView(const BannerView&) = delete;
    BannerView& operator=(const BannerView&) = delete;
    virtual ~BannerView() = default;

    SdkEvent<> OnAdLoaded;
    SdkEvent<const AdError&> OnAdFailedToLoad;
    SdkEvent<> OnAdOpening;
    SdkEvent<> OnAdClosed;
    SdkEvent<const AdValue&> OnPaidEvent;

    virtual void LoadAd(const AdRequest& p_request) = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    virtual void Destroy() = 0;
    virtual float GetHeightInPixels() const = 0;
    // Safe on any thread.
    virtual ResponseInfo GetResponseInfo() const = 0;
};

} // namespace engine
