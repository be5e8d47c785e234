/*
 * Runs posted jobs one at a time, in order of arrival, on one background thread that the first
 * Post starts. Post queues a job and wakes Run, which executes it outside the lock; Flush blocks
 * until the queue is empty and no job is running. One mutex guards the queue and both flags.
 */
#include "storage/SaveWriter.h"

#include <spdlog/spdlog.h>

namespace Tessory::Data {

SaveWriter& SaveWriter::Get() {
    static SaveWriter writer;
    return writer;
}

SaveWriter::~SaveWriter() {
    {
        std::lock_guard lock(_mutex);
        // Run still empties the queue before it returns, so the join below waits for pending
        // saves.
        _stopping = true;
    }
    _wake.notify_all();
    if (_thread.joinable()) {
        _thread.join();
    }
}

void SaveWriter::Post(std::function<void()> p_job) {
    {
        std::lock_guard lock(_mutex);
        _jobs.push_back(std::move(p_job));
        if (!_thread.joinable()) {
            _thread = std::thread([this] { Run(); });
        }
    }
    _wake.notify_one();
}

void SaveWriter::Flush() {
    std::unique_lock lock(_mutex);
    _idle.wait(lock, [this] { return _jobs.empty() && !_busy; });
}

void SaveWriter::Run() {
    std::unique_lock lock(_mutex);
    for (;;) {
        _wake.wait(lock, [this] { return _stopping || !_jobs.empty(); });
        if (_jobs.empty()) {
            return; // stopping, with everything written
        }
        auto job = std::move(_jobs.front());
        _jobs.pop_front();
        // The job has left the queue but is unfinished; without this flag Flush would return too
        // early.
        _busy = true;
        // Unlocked, so Post need not wait for a slow job.
        lock.unlock();
        try {
            job();
        } catch (const std::exception& e) {
            // Nobody waits for a threaded save; the log is the only place its failure can go.
            spdlog::error("SaveWriter::Run(): a threaded save failed: {}", e.what());
        } catch (...) {
            spdlog::error("SaveWriter::Run(): a threaded save failed with an unknown exception");
        }
        lock.lock();
        _busy = false;
        if (_jobs.empty()) {
            _idle.notify_all();
        }
    }
}

} // namespace Tessory::Data
