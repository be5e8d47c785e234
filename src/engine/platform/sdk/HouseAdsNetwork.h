#pragma once

#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <string_view>

#include "platform/sdk/AdSdk.h"
#include "platform/sdk/HouseAdsConfig.h"
#include "platform/sdk/HouseAdsWorker.h"

namespace engine {

// The local ad SDK: a network of house ads, since no ad service is reachable here. Loads
// take the configured game time and succeed by the fill rate; shows draw the ad over every
// canvas. Callbacks arrive on the network's SDK thread, except the initialisation
// completion and rewarded-loaded, which arrive on the main thread.
class HouseAdsNetwork final : public AdSdk, public std::enable_shared_from_this<HouseAdsNetwork> {
public:
    explicit HouseAdsNetwork(HouseAdsConfig p_config);

    void Initialize(InitializationCallback p_onComplete) override;
    std::shared_ptr<InterstitialAd> CreateInterstitialAd(const std::string& p_adUnitId) override;
    std::shared_ptr<RewardedAd> CreateRewardedAd(const std::string& p_adUnitId) override;
    std::shared_ptr<BannerView> CreateBannerView(const std::string& p_adUnitId, AdSize p_size,
                                                 AdPosition p_position) override;

    // Main thread. Changes apply to loads and shows from now on.
    HouseAdsConfig& Config() { return _config; }
    const HouseAdsConfig& Config() const { return _config; }
    // The next p_count load results are failures, whatever the fill rate.
    void ForceLoadFailures(int p_count) { _forcedFailures = p_count; }

    // Used by the ad objects.
    HouseAdsWorker& Worker() { return _worker; }
    // Main thread: decides one load result. Only ad unit identifiers ("ca-app-pub-", 16
    // digits, "/", 10 digits) are served: a load for anything else ("No-ad-ID") finds no fill.
    bool NextLoadSucceeds(std::string_view p_adUnitId);
    static bool IsAdUnitId(std::string_view p_adUnitId);
    std::string NextResponseId();

    // Canvas sort orders: above every canvas of the game.
    static constexpr int BANNER_SORT_ORDER = 30000;
    static constexpr int FULL_SCREEN_SORT_ORDER = 30001;

private:
    HouseAdsConfig _config;
    HouseAdsWorker _worker;
    std::mt19937 _random;
    int _forcedFailures = 0;
    int _responses = 0;
};

} // namespace engine
