/*
 * Answers the dependency check with a status fixed at construction and turns events into journal
 * entries. Both LogEvent overloads build an ordered JSON object and append it within the call,
 * while the check's completion runs as a job on the object's own queue.
 */
#include "platform/sdk/LocalAnalyticsSdk.h"

#include <spdlog/spdlog.h>

namespace engine {

LocalAnalyticsSdk::LocalAnalyticsSdk(std::shared_ptr<AnalyticsJournal> p_journal,
                                     DependencyStatus p_dependencies)
    : _journal(std::move(p_journal)), _dependencies(p_dependencies) {}

// The queue's own end waits for a check still running (or lets it finish alone when the
// SDK goes from inside its completion).
LocalAnalyticsSdk::~LocalAnalyticsSdk() = default;

void LocalAnalyticsSdk::CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> p_onComplete) {
    // The job captures the status and callback, not this, so it can finish after the SDK is gone.
    _check->Post([status = _dependencies, callback = std::move(p_onComplete)] {
        if (!callback) {
            return;
        }
        try {
            callback(status);
        } catch (const std::exception& e) {
            spdlog::error("LocalAnalyticsSdk::CheckAndFixDependenciesAsync(): the dependency check's "
                          "completion ended with an error: {}",
                          e.what());
        } catch (...) {
            spdlog::error("LocalAnalyticsSdk::CheckAndFixDependenciesAsync(): the dependency check's "
                          "completion ended with an unknown error");
        }
    });
}

void LocalAnalyticsSdk::WaitForDependencyCheck() {
    // Flushing from inside the completion would wait for the very job making the call.
    if (!_check->InJob()) {
        _check->Flush();
    }
}

std::string LocalAnalyticsSdk::DefaultInstance() {
    return "[DEFAULT]";
}

void LocalAnalyticsSdk::LogEvent(const std::string& p_name,
                                 const std::vector<AnalyticsParameter>& p_parameters) {
    // A default-constructed value is JSON null; starting from an object gives an event without
    // parameters {}.
    nlohmann::ordered_json parameters = nlohmann::ordered_json::object();
    for (const AnalyticsParameter& parameter : p_parameters) {
        // A repeated name overwrites: level=1 then level=2 leaves one entry, 2, in the first one's
        // place.
        std::visit([&](const auto& p_value) { parameters[parameter.name] = p_value; }, parameter.value);
    }
    _journal->Append(SERVICE, p_name, parameters);
}

void LocalAnalyticsSdk::LogEvent(const std::string& p_name, const std::string& p_parameterName,
                                 std::int64_t p_parameterValue) {
    nlohmann::ordered_json parameters = nlohmann::ordered_json::object();
    parameters[p_parameterName] = p_parameterValue;
    _journal->Append(SERVICE, p_name, parameters);
}

} // namespace engine
