/*
 * Creates ad objects that are handed a shared pointer to this network, and decides for them
 * whether a load fills. A load result passes the identifier check, then the forced failures, then
 * the fill rate. The random generator and both counters carry no lock.
 */
#include "platform/sdk/HouseAdsNetwork.h"

#include <fmt/format.h>

#include "platform/io/MainThread.h"
#include "platform/sdk/HouseAdsBanner.h"
#include "platform/sdk/HouseAdsFullScreenAd.h"

namespace engine {

// The worker's wait mode and the seed are read once here, so later edits through Config() do not
// reach them.
HouseAdsNetwork::HouseAdsNetwork(HouseAdsConfig p_config)
    : _config(std::move(p_config)), _worker(_config.waitForCallbacks), _random(_config.seed) {}

void HouseAdsNetwork::Initialize(InitializationCallback p_onComplete) {
    if (!p_onComplete) {
        return;
    }
    InitializationStatus status;
    status.adapterStatusMap[_config.adapterClassName] = {AdapterState::Ready, "House ads are ready.", 0};
    // Captures the callback and status by value and not the network, so the job does not depend on
    // its lifetime.
    MainThread::Post([callback = std::move(p_onComplete), status] { callback(status); });
}

std::shared_ptr<InterstitialAd> HouseAdsNetwork::CreateInterstitialAd(const std::string& p_adUnitId) {
    // Throws std::bad_weak_ptr unless a shared_ptr already owns the network.
    return std::make_shared<HouseAdsFullScreenAd<InterstitialAd>>(shared_from_this(), p_adUnitId);
}

std::shared_ptr<RewardedAd> HouseAdsNetwork::CreateRewardedAd(const std::string& p_adUnitId) {
    return std::make_shared<HouseAdsFullScreenAd<RewardedAd>>(shared_from_this(), p_adUnitId);
}

std::shared_ptr<BannerView> HouseAdsNetwork::CreateBannerView(const std::string& p_adUnitId, AdSize p_size,
                                                              AdPosition p_position) {
    return std::make_shared<HouseAdsBanner>(shared_from_this(), p_adUnitId, p_size, p_position);
}

bool HouseAdsNetwork::IsAdUnitId(std::string_view p_adUnitId) {
    constexpr std::string_view PREFIX = "ca-app-pub-";
    constexpr std::size_t PUBLISHER_DIGITS = 16;
    constexpr std::size_t UNIT_DIGITS = 10;
    // The only accepted length is 11 + 16 + 1 + 10 = 38.
    if (p_adUnitId.size() != PREFIX.size() + PUBLISHER_DIGITS + 1 + UNIT_DIGITS ||
        p_adUnitId.substr(0, PREFIX.size()) != PREFIX) {
        return false;
    }
    const std::string_view digits = p_adUnitId.substr(PREFIX.size());
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // Index 16 must be the slash; 0 to 15 and 17 to 26 must be digits.
        const bool slot = i == PUBLISHER_DIGITS;
        if (slot ? digits[i] != '/' : (digits[i] < '0' || digits[i] > '9')) {
            return false;
        }
    }
    return true;
}

bool HouseAdsNetwork::NextLoadSucceeds(std::string_view p_adUnitId) {
    // Checked before the draw, so the fill sequence of served units stays the same.
    if (!IsAdUnitId(p_adUnitId)) {
        return false;
    }
    // A forced failure uses up the count but no random draw.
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
    // The draw lies in [0, 1): at a rate of 0.25, 0.2 fills and 0.25 does not.
    return std::uniform_real_distribution<double>(0.0, 1.0)(_random) < _config.fillRate;
}

std::string HouseAdsNetwork::NextResponseId() {
    // Incremented first, so the first id is "house-1".
    return fmt::format("house-{}", ++_responses);
}

} // namespace engine
