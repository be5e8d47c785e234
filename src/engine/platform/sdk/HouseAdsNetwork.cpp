#include "platform/sdk/HouseAdsNetwork.h"

#include <fmt/format.h>

#include "platform/io/MainThread.h"
#include "platform/sdk/HouseAdsBanner.h"
#include "platform/sdk/HouseAdsFullScreenAd.h"

namespace engine {

HouseAdsNetwork::HouseAdsNetwork(HouseAdsConfig p_config)
    : _config(std::move(p_config)), _worker(_config.waitForCallbacks), _random(_config.seed) {}

void HouseAdsNetwork::Initialize(InitializationCallback p_onComplete) {
    if (!p_onComplete) {
        return;
    }
    InitializationStatus status;
    status.adapterStatusMap[_config.adapterClassName] = {AdapterState::Ready, "House ads are ready.", 0};
    MainThread::Post([callback = std::move(p_onComplete), status] { callback(status); });
}

std::shared_ptr<InterstitialAd> HouseAdsNetwork::CreateInterstitialAd(const std::string& p_adUnitId) {
    return std::make_shared<HouseAdsFullScreenAd<InterstitialAd>>(shared_from_this(), p_adUnitId);
}

std::shared_ptr<RewardedAd> HouseAdsNetwork::CreateRewardedAd(const std::string& p_adUnitId) {
    return std::make_shared<HouseAdsFullScreenAd<RewardedAd>>(shared_from_this(), p_adUnitId);
}

std::shared_ptr<BannerView> HouseAdsNetwork::CreateBannerView(const std::string& p_adUnitId, AdSize p_size,
                                                              AdPosition p_position) {
    return std::make_shared<HouseAdsBanner>(shared_from_this(), p_adUnitId, p_size, p_position);
}

bool HouseAdsNetwork::NextLoadSucceeds() {
    if (_forcedFailures > 0) {
        --_forcedFailures;
        return false;
    }
    if (_config.fillRate >= 1.0) {
        return true;
    }
    if (_config.fillRate <= 0.0) {
        return false;
    }
    return std::uniform_real_distribution<double>(0.0, 1.0)(_random) < _config.fillRate;
}

std::string HouseAdsNetwork::NextResponseId() {
    return fmt::format("house-{}", ++_responses);
}

} // namespace engine
