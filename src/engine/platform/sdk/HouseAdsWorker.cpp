#include "platform/sdk/HouseAdsWorker.h"

#include <spdlog/spdlog.h>

#include <atomic>
#include <exception>
#include <mutex>

#include "platform/io/MainThread.h"

namespace engine {

struct HouseAdsWorker::Shared {
    std::atomic<bool> stop{false};
    mutable std::mutex mutex;
    std::thread::id thread;
};

HouseAdsWorker::HouseAdsWorker(bool p_waitForCallbacks)
    : _shared(std::make_shared<Shared>()), _queue(WorkQueue::Create()),
      _waitForCallbacks(p_waitForCallbacks) {
    _queue->SetName("HouseAdsWorker::Run()");
}

HouseAdsWorker::~HouseAdsWorker() {
    // The jobs still queued see the flag and do nothing; the queue ends with the last.
    _shared->stop = true;
    if (_queue->InJob()) {
        // Dropped from one of its own callbacks: the queue outlives this object on its own
        // thread, which the threaded queue detaches.
        _queue.reset();
    }
}

void HouseAdsWorker::Post(std::function<void()> p_job) {
    if (_shared->stop) {
        return;
    }
    _queue->Post([shared = _shared, job = std::move(p_job)]() mutable {
        if (shared->stop) {
            return;
        }
        {
            std::lock_guard lock(shared->mutex);
            shared->thread = std::this_thread::get_id();
        }
        try {
            job();
        } catch (const std::exception& e) {
            spdlog::error("HouseAdsWorker::Run(): a callback ended with an error: {}", e.what());
        } catch (...) {
            spdlog::error("HouseAdsWorker::Run(): a callback ended with an unknown error");
        }
        // Captured objects go here: their destructors may post.
        job = nullptr;
        // The callbacks raise flags that the game reads in its per-frame step; a loop that
        // sleeps because nothing animates must see them now, not at the next input.
        MainThread::Wake();
    });
    if (_waitForCallbacks && !_queue->InJob()) {
        _queue->Flush();
    }
}

void HouseAdsWorker::WaitIdle() {
    if (!_queue->InJob()) {
        _queue->Flush();
    }
}

bool HouseAdsWorker::IsWorkerThread() const {
    return _queue->InJob();
}

std::thread::id HouseAdsWorker::ThreadId() const {
    std::lock_guard lock(_shared->mutex);
    return _shared->thread;
}

} // namespace engine
