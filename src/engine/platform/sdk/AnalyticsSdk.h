#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine {

enum class DependencyStatus {
    Available = 0,
    UnavailableDisabled,
    UnavailableInvalid,
    UnavailableMissing,
    UnavailablePermission,
    UnavailableUpdating,
    UnavailableUpdaterequired,
    UnavailableOther,
};

// The status's name, as the SDK spells it ("Available", "UnavailableMissing", ...).
std::string_view DependencyStatusName(DependencyStatus p_status);

// One event parameter: text, 64-bit integer or double.
struct AnalyticsParameter {
    using Value = std::variant<std::string, std::int64_t, double>;

    AnalyticsParameter(std::string p_name, std::string p_value)
        : name(std::move(p_name)), value(std::move(p_value)) {}
    AnalyticsParameter(std::string p_name, std::int64_t p_value) : name(std::move(p_name)), value(p_value) {}
    AnalyticsParameter(std::string p_name, double p_value) : name(std::move(p_name)), value(p_value) {}

    std::string name;
    Value value;
};

// The analytics SDK as the game uses it. Events may be logged from any thread; a failure
// to record an event is an exception.
class AnalyticsSdk {
public:
    // The service's predefined names.
    static constexpr const char* EventLevelStart = "level_start";
    static constexpr const char* EventLevelEnd = "level_end";
    static constexpr const char* ParameterLevel = "level";

    AnalyticsSdk() = default;
    AnalyticsSdk(const AnalyticsSdk&) = delete;
    AnalyticsSdk& operator=(const AnalyticsSdk&) = delete;
    virtual ~AnalyticsSdk() = default;

    // Blocks until a dependency check in progress has completed and its thread is joined;
    // called at shutdown, so no SDK thread outlives the game.
    virtual void WaitForDependencyCheck() {}
    // Completes on a worker thread.
    virtual void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> p_onComplete) = 0;
    // The default app's name; valid once the dependencies are available.
    virtual std::string DefaultInstance() = 0;
    virtual void LogEvent(const std::string& p_name, const std::vector<AnalyticsParameter>& p_parameters) = 0;
    virtual void LogEvent(const std::string& p_name, const std::string& p_parameterName,
                          std::int64_t p_parameterValue) = 0;

    // Any thread.
    static void Install(std::shared_ptr<AnalyticsSdk> p_sdk);
    static std::shared_ptr<AnalyticsSdk> Current();
};

} // namespace engine
