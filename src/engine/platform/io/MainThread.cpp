/*
 * Hands work from any thread to the one that calls Drain, through a queue and an optional wake
 * hook that share one mutex. Neither the hook nor the work runs under that mutex, so both may call
 * Post again.
 */
#include "platform/io/MainThread.h"

#include <spdlog/spdlog.h>

#include <exception>
#include <memory>
#include <mutex>
#include <vector>

namespace engine {
namespace {
std::mutex s_mutex;
std::vector<std::function<void()>> s_pending;
std::shared_ptr<const std::function<void()>> s_wake;
} // namespace

void MainThread::Post(std::function<void()> p_work) {
    std::shared_ptr<const std::function<void()>> wake;
    {
        std::lock_guard lock(s_mutex);
        s_pending.push_back(std::move(p_work));
        // Copying the pointer keeps the hook alive for the call below even if SetWakeHook replaces
        // it meanwhile.
        wake = s_wake;
    }
    if (wake) {
        (*wake)();
    }
}

void MainThread::SetWakeHook(std::function<void()> p_wake) {
    std::lock_guard lock(s_mutex);
    s_wake = p_wake ? std::make_shared<const std::function<void()>>(std::move(p_wake)) : nullptr;
}

void MainThread::Drain() {
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard lock(s_mutex);
        // The swap empties the queue in one short lock; Clear no longer reaches work that is
        // already in the batch.
        batch.swap(s_pending);
    }
    for (auto& work : batch) {
        // Work from elsewhere must not end the frame loop, nor drop the rest of the batch.
        try {
            work();
        } catch (const std::exception& e) {
            spdlog::error("MainThread::Drain(): posted work failed: {}", e.what());
        } catch (...) {
            spdlog::error("MainThread::Drain(): posted work failed with an unknown exception");
        }
    }
}

void MainThread::Clear() {
    std::lock_guard lock(s_mutex);
    s_pending.clear();
}

std::size_t MainThread::PendingCount() {
    std::lock_guard lock(s_mutex);
    return s_pending.size();
}

} // namespace engine
