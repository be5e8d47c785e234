#pragma once

#include <cstdint>
#include <string>

#include "platform/sdk/AdTypes.h"

namespace engine {

// How the house-ads network behaves. The application reads it from the settings; tests
// fill it in directly.
struct HouseAdsConfig {
    // Share of loads that succeed, 0..1 (0 makes every load fail).
    double fillRate = 1.0;
    // Seconds of game time from a load request to its result.
    double loadSeconds = 1.0;
    // Every show fails, as when the ad expired on the device.
    bool failToShow = false;
    // Seconds a rewarded ad must be watched to earn its reward.
    double rewardedSeconds = 15.0;
    // Seconds before the interstitial's close button appears.
    double closeButtonSeconds = 3.0;
    // Callbacks still run on the SDK thread, but the caller waits for them, so every run
    // of a script or test sees them at the same frame.
    bool waitForCallbacks = false;
    std::uint32_t seed = 5489;

    // The value of each paid impression.
    std::int64_t bannerMicros = 200;
    std::int64_t interstitialMicros = 5000;
    std::int64_t rewardedMicros = 12000;
    std::string currencyCode = "USD";
    AdValue::PrecisionType precision = AdValue::PrecisionType::Estimated;
    std::string adapterClassName = "engine.HouseAdsAdapter";

    // FIVEFOLD_ADS_FILL_RATE, FIVEFOLD_ADS_LOAD_SECONDS, FIVEFOLD_ADS_FAIL_TO_SHOW,
    // FIVEFOLD_ADS_REWARDED_SECONDS, FIVEFOLD_ADS_CLOSE_SECONDS, FIVEFOLD_ADS_WAIT_FOR_CALLBACKS.
    // Out-of-range values are clamped with a log line.
    static HouseAdsConfig FromSettings();
};

} // namespace engine
