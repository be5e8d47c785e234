/*
 * Builds the house-ads configuration from the settings, starting from the struct's built-in
 * defaults. Numbers pass through Clamped, which forces them into a fixed range and logs each
 * correction; flags are taken as read. Fields without a setting, such as the seed and the paid
 * values, keep their defaults.
 */
#include "platform/sdk/HouseAdsConfig.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>

#include "platform/io/Settings.h"

namespace engine {
namespace {
double Clamped(const char* p_name, double p_value, double p_min, double p_max, double p_default) {
    // Tested first because std::clamp lets NaN through: its comparisons with NaN are false.
    // Infinity also gets the default here, not the nearest bound.
    if (!std::isfinite(p_value)) {
        spdlog::error("HouseAdsConfig::FromSettings(): {} is not a number, {} is used", p_name, p_default);
        return p_default;
    }
    const double clamped = std::clamp(p_value, p_min, p_max);
    // A fill rate of 1.5, for example, is logged and becomes 1.0.
    if (clamped != p_value) {
        spdlog::error("HouseAdsConfig::FromSettings(): {} = {} is outside {}..{}, {} is used", p_name,
                      p_value, p_min, p_max, clamped);
    }
    return clamped;
}
} // namespace

HouseAdsConfig HouseAdsConfig::FromSettings() {
    HouseAdsConfig config;
    // The member still holds its built-in default while the arguments are evaluated, so it serves
    // as both the fallback for the setting and the replacement for a non-finite number.
    config.fillRate =
        Clamped("FIVEFOLD_ADS_FILL_RATE", Settings::Number("FIVEFOLD_ADS_FILL_RATE", config.fillRate), 0.0,
                1.0, config.fillRate);
    config.loadSeconds = Clamped("FIVEFOLD_ADS_LOAD_SECONDS",
                                 Settings::Number("FIVEFOLD_ADS_LOAD_SECONDS", config.loadSeconds), 0.0,
                                 600.0, config.loadSeconds);
    config.failToShow = Settings::Flag("FIVEFOLD_ADS_FAIL_TO_SHOW", config.failToShow);
    config.rewardedSeconds =
        Clamped("FIVEFOLD_ADS_REWARDED_SECONDS",
                Settings::Number("FIVEFOLD_ADS_REWARDED_SECONDS", config.rewardedSeconds), 0.0, 600.0,
                config.rewardedSeconds);
    config.closeButtonSeconds =
        Clamped("FIVEFOLD_ADS_CLOSE_SECONDS",
                Settings::Number("FIVEFOLD_ADS_CLOSE_SECONDS", config.closeButtonSeconds), 0.0, 600.0,
                config.closeButtonSeconds);
    config.waitForCallbacks = Settings::Flag("FIVEFOLD_ADS_WAIT_FOR_CALLBACKS", config.waitForCallbacks);
    return config;
}

} // namespace engine
