/*
 * Sends level start and end events to the analytics SDK once its dependency check has succeeded.
 * Awake starts the check, its completion raises a ready flag, and the logging calls test readiness
 * before sending. Events that arrive earlier are dropped, not queued.
 */
#include "ads/FirebaseManager.h"

#include <spdlog/spdlog.h>

#include "assets/DataManager.h"
#include "core/GameplayData.h"
#include "platform/sdk/AnalyticsSdk.h"

namespace Tessory::Managers {

void FirebaseManager::Awake() {
    auto analytics = engine::AnalyticsSdk::Current();
    if (!analytics) {
        spdlog::error("Could not resolve all Firebase dependencies: {}",
                      engine::DependencyStatusName(engine::DependencyStatus::UnavailableMissing));
        return;
    }
    // The completion may run on a worker thread: it only sets the ready flag and logs.
    std::weak_ptr<engine::AnalyticsSdk> weak = analytics;
    // Captures only a weak pointer, not this, so the completion touches no member of the component
    // instance.
    analytics->CheckAndFixDependenciesAsync([weak](engine::DependencyStatus p_status) {
        if (p_status == engine::DependencyStatus::Available) {
            if (auto sdk = weak.lock()) {
                sdk->DefaultInstance();
            }
            // Raised after DefaultInstance, so a thread that sees it with an acquire load also
            // sees that call's effects.
            _isInitialized.store(true, std::memory_order_release);
        } else {
            spdlog::error("Could not resolve all Firebase dependencies: {}",
                          engine::DependencyStatusName(p_status));
        }
    });
}

void FirebaseManager::OnDestroy() {
    // The check's thread belongs to the manager that started it.
    if (auto analytics = engine::AnalyticsSdk::Current()) {
        analytics->WaitForDependencyCheck();
    }
}

void FirebaseManager::LogLevelStart() {
    LogLevelEvent(engine::AnalyticsSdk::EventLevelStart);
}

void FirebaseManager::LogLevelCompleted() {
    LogLevelEvent(engine::AnalyticsSdk::EventLevelEnd);
}

void FirebaseManager::LogLevelEvent(const char* p_event) {
    // The data manager is checked as well because the level number is read from it below.
    if (!IsInitialized() || Tessory::Data::DataManager::Instance() == nullptr) {
        return;
    }
    if (auto analytics = engine::AnalyticsSdk::Current()) {
        analytics->LogEvent(
            p_event, engine::AnalyticsSdk::ParameterLevel,
            static_cast<std::int64_t>(Tessory::Data::DataManager::GameplayData().CurrentLevel()));
    }
}

} // namespace Tessory::Managers
