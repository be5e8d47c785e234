/*
 * Turns one paid ad impression into two analytics events. Both senders build the same five-entry
 * parameter list, which differs only in the first key and the unit of its value, write an optional
 * debug line and then hand the list to the installed SDK. Sending changes nothing in the object,
 * so the two events can go out in either order.
 */
#include "ads/PaidImpression.h"

#include <spdlog/spdlog.h>

#include <stdexcept>

namespace Tessory::Managers {
namespace {
std::shared_ptr<engine::AnalyticsSdk> Analytics() {
    auto analytics = engine::AnalyticsSdk::Current();
    if (!analytics) {
        // Throwing here spares both senders a null check before they log.
        throw std::runtime_error("no analytics SDK is installed");
    }
    return analytics;
}
} // namespace

PaidImpression::PaidImpression(engine::AdValue p_adValue, std::string p_adUnitId, std::string p_network)
    : _adValue(std::move(p_adValue)), _adUnitId(std::move(p_adUnitId)), _network(std::move(p_network)) {}

std::vector<engine::AnalyticsParameter> PaidImpression::Parameters(const char* p_first,
                                                                   double p_value) const {
    // The value under p_first leads the list, and the precision is widened to a 64-bit integer.
    return {{p_first, p_value},
            {"currency", _adValue.CurrencyCode},
            {"precision", static_cast<std::int64_t>(_adValue.Precision)},
            {"adunitid", _adUnitId},
            {"network", _network}};
}

void PaidImpression::SendImpression(const char* p_handler) const {
    const double micros = static_cast<double>(_adValue.Value);
    auto parameters = Parameters("valuemicros", micros);
    if (p_handler != nullptr) {
        spdlog::debug(
            "[Admob][{}][paid_ad_impression] Registered Event valuemicros {} currency {} precision {} "
            "adunitid {} network {}",
            p_handler, micros, _adValue.CurrencyCode, static_cast<int>(_adValue.Precision), _adUnitId,
            _network);
    }
    Analytics()->LogEvent("paid_ad_impression", parameters);
}

void PaidImpression::SendReal(const char* p_handler) const {
    // A value of 2,500,000 micros is sent as 2.5 here and as 2500000 by SendImpression.
    const double revenue = Revenue();
    auto parameters = Parameters("value", revenue);
    if (p_handler != nullptr) {
        spdlog::debug(
            "[AdmobManager][{}][paid_impression_real] Registered Event value {} currency {} precision {} "
            "adunitid {} network {}",
            p_handler, revenue, _adValue.CurrencyCode, static_cast<int>(_adValue.Precision), _adUnitId,
            _network);
    }
    Analytics()->LogEvent("paid_impression_real", parameters);
}

} // namespace Tessory::Managers
