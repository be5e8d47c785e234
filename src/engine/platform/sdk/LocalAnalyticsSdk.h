#pragma once

#include <memory>

#include "platform/io/WorkQueue.h"
#include "platform/sdk/AnalyticsJournal.h"
#include "platform/sdk/AnalyticsSdk.h"

namespace engine {

// The analytics SDK of this machine: every event becomes a line of the journal, under the
// service "analytics".
class LocalAnalyticsSdk final : public AnalyticsSdk {
public:
    // p_dependencies: what the dependency check reports (tests set a failure).
    explicit LocalAnalyticsSdk(std::shared_ptr<AnalyticsJournal> p_journal,
                               DependencyStatus p_dependencies = DependencyStatus::Available);
    ~LocalAnalyticsSdk() override;

    static constexpr const char* SERVICE = "analytics";

    void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> p_onComplete) override;
    std::string DefaultInstance() override;
    void LogEvent(const std::string& p_name, const std::vector<AnalyticsParameter>& p_parameters) override;
    void LogEvent(const std::string& p_name, const std::string& p_parameterName,
                  std::int64_t p_parameterValue) override;

    // Blocks until a dependency check in progress has completed.
    void WaitForDependencyCheck() override;

private:
    std::shared_ptr<AnalyticsJournal> _journal;
    DependencyStatus _dependencies;
    // The dependency check's background work (a thread on the desktop).
    std::unique_ptr<WorkQueue> _check = WorkQueue::Create();
};

} // namespace engine
