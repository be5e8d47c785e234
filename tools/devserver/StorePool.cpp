#include "StorePool.h"

namespace devserver {
namespace {

using Clock = std::chrono::steady_clock;

constexpr auto RETRY_PAUSE = std::chrono::milliseconds(50);

} // namespace

void StoreTimes::Add(std::int64_t p_micros) {
    calls.fetch_add(1, std::memory_order_relaxed);
    totalMicros.fetch_add(p_micros, std::memory_order_relaxed);
    std::int64_t seen = maxMicros.load(std::memory_order_relaxed);
    while (p_micros > seen && !maxMicros.compare_exchange_weak(seen, p_micros, std::memory_order_relaxed)) {
    }
}

StorePool::StorePool(const StoreFactory& p_factory, std::size_t p_connections, std::size_t p_queueLimit,
                     StoreTimes& p_times, Log p_log)
    : _queueLimit(p_queueLimit), _log(std::move(p_log)), _times(p_times) {
    if (!_log) {
        _log = [](const std::string&) {};
    }
    for (std::size_t i = 0; i < std::max<std::size_t>(1, p_connections); ++i) {
        _stores.push_back(p_factory());
    }
    for (auto& store : _stores) {
        _threads.emplace_back([this, &store] { Run(*store); });
    }
}

StorePool::~StorePool() {
    Stop();
}

void StorePool::Submit(StoreJob p_job) {
    {
        std::lock_guard lock(_mutex);
        if (!_stopping && _queue.size() < _queueLimit) {
            _queue.push_back(std::move(p_job));
            _wake.notify_one();
            return;
        }
    }
    _times.expired.fetch_add(1, std::memory_order_relaxed);
    p_job.expired();
}

void StorePool::Stop() {
    std::deque<StoreJob> dropped;
    {
        std::lock_guard lock(_mutex);
        if (_stopping && _threads.empty()) {
            return;
        }
        _stopping = true;
        dropped.swap(_queue);
        _wake.notify_all();
    }
    for (auto& thread : _threads) {
        thread.join();
    }
    _threads.clear();
    _stores.clear();
}

std::size_t StorePool::Queued() const {
    std::lock_guard lock(_mutex);
    return _queue.size();
}

void StorePool::Run(Store& p_store) {
    bool faultLogged = false;
    while (true) {
        StoreJob job;
        {
            std::unique_lock lock(_mutex);
            _wake.wait(lock, [this] { return _stopping || !_queue.empty(); });
            if (_stopping) {
                return;
            }
            job = std::move(_queue.front());
            _queue.pop_front();
        }
        while (true) {
            if (Clock::now() >= job.deadline) {
                _times.expired.fetch_add(1, std::memory_order_relaxed);
                job.expired();
                break;
            }
            const auto start = Clock::now();
            try {
                job.work(p_store);
                _times.Add(
                    std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count());
                if (faultLogged) {
                    _log("[Server] the store answers again");
                    faultLogged = false;
                }
                break;
            } catch (const StoreUnavailable& p_error) {
                _times.unavailable.fetch_add(1, std::memory_order_relaxed);
                if (!faultLogged) {
                    _log(std::string("[Server] store unavailable: ") + p_error.what());
                    faultLogged = true;
                }
                std::unique_lock lock(_mutex);
                if (_wake.wait_for(lock, RETRY_PAUSE, [this] { return _stopping; })) {
                    return;
                }
            }
        }
    }
}

} // namespace devserver
