/*
 * Writes app events to the shared journal once Init has succeeded; before that, events are logged
 * as errors and dropped, not queued.
 */
#include "platform/sdk/LocalSocialSdk.h"

#include <spdlog/spdlog.h>

#include "platform/io/MainThread.h"

namespace engine {

LocalSocialSdk::LocalSocialSdk(std::shared_ptr<AnalyticsJournal> p_journal, bool p_initSucceeds)
    : _journal(std::move(p_journal)), _initSucceeds(p_initSucceeds) {}

void LocalSocialSdk::Init(std::function<void()> p_onInitComplete) {
    // Set before the completion is posted, so the callback can already read the outcome through
    // IsInitialized(). Failure is reported only there, as the callback takes no argument.
    _initialized = _initSucceeds;
    if (p_onInitComplete) {
        MainThread::Post(std::move(p_onInitComplete));
    }
}

void LocalSocialSdk::ActivateApp() {
    if (!_initialized) {
        spdlog::error("LocalSocialSdk::ActivateApp(): the SDK is not initialised");
        return;
    }
    _journal->Append(SERVICE, ActivatedApp, nlohmann::ordered_json::object());
}

void LocalSocialSdk::LogAppEvent(const std::string& p_name, std::optional<float> p_valueToSum,
                                 const std::map<std::string, std::string>& p_parameters) {
    if (!_initialized) {
        spdlog::error("LocalSocialSdk::LogAppEvent(): the SDK is not initialised");
        return;
    }
    nlohmann::ordered_json parameters = nlohmann::ordered_json::object();
    for (const auto& [name, value] : p_parameters) {
        parameters[name] = value;
    }
    if (p_valueToSum) {
        // Written last, so it replaces a caller's parameter of the same name. Without a value the
        // key is absent.
        parameters["_valueToSum"] = *p_valueToSum;
    }
    _journal->Append(SERVICE, p_name, parameters);
}

} // namespace engine
