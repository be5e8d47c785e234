/*
 * Reads the three ad unit settings independently and puts the placeholder in for each one that
 * cannot be used, so a bad banner setting leaves the other two intact.
 */
#include "ads/ProductionAdUnitIds.h"

#include <spdlog/spdlog.h>

#include <regex>

#include "platform/io/Settings.h"

namespace Tessory::Managers {

ProductionAdUnitIds ProductionAdUnitIds::FromSettings() {
    return {Read("FIVEFOLD_ADS_PROD_ANDROID_BANNER_ID"), Read("FIVEFOLD_ADS_PROD_ANDROID_INTERSTITIAL_ID"),
            Read("FIVEFOLD_ADS_PROD_ANDROID_REWARDED_AD_ID")};
}

std::string ProductionAdUnitIds::Read(const char* p_setting) {
    std::string value;
    try {
        value = engine::Settings::Text(p_setting);
    } catch (const std::exception& e) {
        spdlog::error("[Admob] Setting {} is unreadable: {}", p_setting, e.what());
        return NO_AD_ID;
    }
    // Built once, on the first call that gets this far. The match must cover the whole text, so a
    // trailing space is refused.
    static const std::regex UNIT_ID("ca-app-pub-[0-9]{16}/[0-9]{10}");
    if (!std::regex_match(value, UNIT_ID)) {
        spdlog::error("[Admob] Setting {} is missing or not an ad unit identifier; \"{}\" is used", p_setting,
                      NO_AD_ID);
        return NO_AD_ID;
    }
    return value;
}

} // namespace Tessory::Managers
