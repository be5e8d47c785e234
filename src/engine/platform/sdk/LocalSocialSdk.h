#pragma once

#include <memory>

#include "platform/sdk/AnalyticsJournal.h"
#include "platform/sdk/SocialSdk.h"

namespace engine {

// The social SDK of this machine: app events become lines of the journal, under the
// service "social". Main thread only.
class LocalSocialSdk final : public SocialSdk {
public:
    // p_initSucceeds: whether Init succeeds (tests set a failure).
    explicit LocalSocialSdk(std::shared_ptr<AnalyticsJournal> p_journal, bool p_initSucceeds = true);

    static constexpr const char* SERVICE = "social";

    bool IsInitialized() const override { return _initialized; }
    void Init(std::function<void()> p_onInitComplete) override;
    void ActivateApp() override;
    void LogAppEvent(const std::string& p_name, std::optional<float> p_valueToSum = std::nullopt,
                     const std::map<std::string, std::string>& p_parameters = {}) override;

private:
    std::shared_ptr<AnalyticsJournal> _journal;
    bool _initSucceeds;
    bool _initialized = false;
};

} // namespace engine
