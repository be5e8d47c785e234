#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/sdk/AdSize.h"
#include "platform/sdk/AdTypes.h"
#include "platform/sdk/BannerView.h"
#include "platform/sdk/FullScreenAd.h"

namespace engine {

// The ad SDK as the game uses it. The installed SDK is reached through Current(); the
// application installs the house-ads network, tests a scripted one.
class AdSdk {
public:
    using InitializationCallback = std::function<void(const InitializationStatus&)>;

    AdSdk() = default;
    AdSdk(const AdSdk&) = delete;
    AdSdk& operator=(const AdSdk&) = delete;
    virtual ~AdSdk() = default;

    // The completion runs on the main thread.
    virtual void Initialize(InitializationCallback p_onComplete) = 0;
    virtual std::shared_ptr<InterstitialAd> CreateInterstitialAd(const std::string& p_adUnitId) = 0;
    virtual std::shared_ptr<RewardedAd> CreateRewardedAd(const std::string& p_adUnitId) = 0;
    virtual std::shared_ptr<BannerView> CreateBannerView(const std::string& p_adUnitId, AdSize p_size,
                                                         AdPosition p_position) = 0;

    // Main thread only. Installing none leaves the game without ads.
    static void Install(std::shared_ptr<AdSdk> p_sdk);
    static std::shared_ptr<AdSdk> Current();
};

} // namespace engine
