/*
 * Queues callables from any thread under a mutex and runs them in posting order on the thread that
 * calls Drain.
 */
#include "platform/MainThread.h"

#include <mutex>
#include <vector>

namespace engine {
namespace {
std::mutex s_mutex;
std::vector<std::function<void()>> s_pending;
} // namespace

void MainThread::Post(std::function<void()> p_work) {
    std::lock_guard lock(s_mutex);
    s_pending.push_back(std::move(p_work));
}

void MainThread::Drain() {
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard lock(s_mutex);
        batch.swap(s_pending);
    }
    // Runs unlocked, so work may call Post without deadlock; what it posts waits for the next
    // Drain.
    for (auto& work : batch) {
        work();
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
