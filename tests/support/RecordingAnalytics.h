/*
 * Stands in for the analytics SDK: events are stored under a mutex, and the dependency check
 * answers from a thread of its own with the status given at construction. After starting a check,
 * a test calls WaitForCheck before it reads completionThread.
 */
#pragma once

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/sdk/AnalyticsSdk.h"

namespace fivefold_test {

// An analytics SDK that keeps the events it was given, and can be told to fail.
class RecordingAnalytics final : public engine::AnalyticsSdk {
public:
    struct Event {
        std::string name;
        std::vector<engine::AnalyticsParameter> parameters;
    };

    explicit RecordingAnalytics(engine::DependencyStatus p_status = engine::DependencyStatus::Available)
        : _status(p_status) {}
    // The thread uses this object, and destroying a joinable std::thread would end the program.
    ~RecordingAnalytics() override {
        if (_check.joinable()) {
            _check.join();
        }
    }

    void CheckAndFixDependenciesAsync(std::function<void(engine::DependencyStatus)> p_onComplete) override {
        // Call WaitForCheck before starting another check, because assigning over a joinable
        // std::thread terminates the process.
        _check = std::thread([this, callback = std::move(p_onComplete)] {
            completionThread = std::this_thread::get_id();
            callback(_status);
        });
    }
    void WaitForCheck() {
        if (_check.joinable()) {
            _check.join();
        }
    }
    std::string DefaultInstance() override { return "[DEFAULT]"; }
    void LogEvent(const std::string& p_name,
                  const std::vector<engine::AnalyticsParameter>& p_parameters) override {
        // The failure comes before the push, so a rejected event leaves no trace in the list.
        if (failing.load()) {
            throw std::runtime_error("analytics is down");
        }
        std::lock_guard lock(_mutex);
        _events.push_back({p_name, p_parameters});
    }
    void LogEvent(const std::string& p_name, const std::string& p_parameterName,
                  std::int64_t p_value) override {
        // Forwarding gives this overload the same failure switch and lock.
        LogEvent(p_name, {{p_parameterName, p_value}});
    }

    // Returns a copy, so the caller can walk it while other threads go on logging.
    std::vector<Event> Events() const {
        std::lock_guard lock(_mutex);
        return _events;
    }
    void Clear() {
        std::lock_guard lock(_mutex);
        _events.clear();
    }

    std::atomic<bool> failing{false};
    std::thread::id completionThread;

private:
    engine::DependencyStatus _status;
    std::thread _check;
    mutable std::mutex _mutex;
    std::vector<Event> _events;
};

} // namespace fivefold_test
