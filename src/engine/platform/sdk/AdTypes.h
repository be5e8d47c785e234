#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace engine {

// The values that travel between the ad SDK and the game.

// A request with no targeting: the only kind the game makes.
struct AdRequest {};

// Why a load or a show failed.
struct AdError {
    int code = 0;
    std::string message;
    const std::string& GetMessage() const { return message; }
};

// The revenue of one paid impression.
struct AdValue {
    enum class PrecisionType : int {
        Unknown = 0,           // no precision given
        Estimated = 1,         // estimated
        PublisherProvided = 2, // publisher provided
        Precise = 3,           // precise
    };

    std::int64_t Value = 0; // micro-units of the currency
    std::string CurrencyCode;
    PrecisionType Precision = PrecisionType::Unknown;
};

// Which mediation adapter served an ad.
struct ResponseInfo {
    std::string responseId;
    std::string mediationAdapterClassName;
    const std::string& GetResponseId() const { return responseId; }
    const std::string& GetMediationAdapterClassName() const { return mediationAdapterClassName; }
};

enum class AdapterState { NotReady, Ready };

struct AdapterStatus {
    AdapterState InitializationState = AdapterState::NotReady;
    std::string Description;
    int Latency = 0; // milliseconds
};

// The initialisation result: adapter class name to its status.
struct InitializationStatus {
    std::map<std::string, AdapterStatus> adapterStatusMap;
    const std::map<std::string, AdapterStatus>& getAdapterStatusMap() const { return adapterStatusMap; }
};

// What a rewarded ad grants when watched to the end.
struct Reward {
    std::string Type;
    double Amount = 0;
};

enum class AdPosition { Top, Bottom };

} // namespace engine
