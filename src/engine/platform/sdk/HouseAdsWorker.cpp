#include "platform/sdk/HouseAdsWorker.h"

#include <spdlog/spdlog.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <mutex>

#include "platform/io/MainThread.h"

namespace engine {

struct HouseAdsWorker::Shared {
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable done;
    std::deque<std::function<void()>> jobs;
    std::uint64_t posted = 0;
    std::uint64_t finished = 0;
    bool stop = false;
};

HouseAdsWorker::HouseAdsWorker(bool p_waitForCallbacks)
    : _shared(std::make_shared<Shared>()), _waitForCallbacks(p_waitForCallbacks) {
    // The thread holds the shared state itself, so it may outlive this object when the
    // last owner lets go from inside a job.
    _thread = std::thread([shared = _shared] { Run(shared); });
}

HouseAdsWorker::~HouseAdsWorker() {
    {
        std::lock_guard lock(_shared->mutex);
        _shared->stop = true;
        _shared->jobs.clear();
    }
    _shared->wake.notify_all();
    _shared->done.notify_all();
    if (IsWorkerThread()) {
        _thread.detach();
    } else {
        _thread.join();
    }
}

void HouseAdsWorker::Run(const std::shared_ptr<Shared>& p_shared) {
    std::unique_lock lock(p_shared->mutex);
    for (;;) {
        p_shared->wake.wait(lock, [&] { return p_shared->stop || !p_shared->jobs.empty(); });
        if (p_shared->stop) {
            return;
        }
        std::function<void()> job = std::move(p_shared->jobs.front());
        p_shared->jobs.pop_front();
        lock.unlock();
        try {
            job();
        } catch (const std::exception& e) {
            spdlog::error("HouseAdsWorker::Run(): a callback ended with an error: {}", e.what());
        } catch (...) {
            spdlog::error("HouseAdsWorker::Run(): a callback ended with an unknown error");
        }
        // Captured objects go here, outside the lock: their destructors may post.
        job = nullptr;
        // The callbacks raise flags that the game reads in its per-frame step; a loop that
        // sleeps because nothing animates must see them now, not at the next input.
        MainThread::Wake();
        lock.lock();
        ++p_shared->finished;
        p_shared->done.notify_all();
    }
}

void HouseAdsWorker::Post(std::function<void()> p_job) {
    std::uint64_t ticket = 0;
    {
        std::lock_guard lock(_shared->mutex);
        if (_shared->stop) {
            return;
        }
        _shared->jobs.push_back(std::move(p_job));
        ticket = ++_shared->posted;
    }
    _shared->wake.notify_one();
    if (_waitForCallbacks && !IsWorkerThread()) {
        std::unique_lock lock(_shared->mutex);
        _shared->done.wait(lock, [&] { return _shared->stop || _shared->finished >= ticket; });
    }
}

void HouseAdsWorker::WaitIdle() {
    if (IsWorkerThread()) {
        return;
    }
    std::unique_lock lock(_shared->mutex);
    const std::uint64_t ticket = _shared->posted;
    _shared->done.wait(lock, [&] { return _shared->stop || _shared->finished >= ticket; });
}

bool HouseAdsWorker::IsWorkerThread() const {
    return std::this_thread::get_id() == _thread.get_id();
}

std::thread::id HouseAdsWorker::ThreadId() const {
    return _thread.get_id();
}

} // namespace engine
