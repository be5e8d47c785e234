#pragma once

#include <string>
#include <vector>

#include "platform/sdk/AdTypes.h"
#include "platform/sdk/AnalyticsSdk.h"

namespace Tessory::Managers {

// The two revenue events of one paid ad impression: "paid_ad_impression" with the value in
// micros and "paid_impression_real" with it in whole currency units, each followed by the
// currency, the precision, the ad unit and the adapter that served the ad.
class PaidImpression {
public:
    PaidImpression(engine::AdValue p_adValue, std::string p_adUnitId, std::string p_network);

    double Revenue() const { return static_cast<double>(_adValue.Value) / 1'000'000.0; }

    // Each logs its "Registered Event" line first when p_handler names the handler (nullptr:
    // no line). Errors of the analytics SDK, or none installed, are thrown.
    void SendImpression(const char* p_handler) const;
    void SendReal(const char* p_handler) const;

private:
    std::vector<engine::AnalyticsParameter> Parameters(const char* p_first, double p_value) const;

    engine::AdValue _adValue;
    std::string _adUnitId;
    std::string _network;
};

} // namespace Tessory::Managers
