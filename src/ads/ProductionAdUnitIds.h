#pragma once

#include <string>

namespace Tessory::Managers {

// The Android production ad unit identifiers: build configuration values, read from the
// settings FIVEFOLD_ADS_PROD_ANDROID_BANNER_ID, ..._INTERSTITIAL_ID and ..._REWARDED_AD_ID.
struct ProductionAdUnitIds {
    static constexpr const char* NO_AD_ID = "No-ad-ID";

    std::string banner = NO_AD_ID;
    std::string interstitial = NO_AD_ID;
    std::string rewarded = NO_AD_ID;

    static ProductionAdUnitIds FromSettings();
    // One setting: "ca-app-pub-", 16 digits, "/" and 10 digits; anything else (or nothing)
    // gives "No-ad-ID" with an error line naming the setting.
    static std::string Read(const char* p_setting);
};

} // namespace Tessory::Managers
