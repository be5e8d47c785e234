#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Store.h"

namespace devserver {

// Time spent in the store, for the counters.
struct StoreTimes {
    std::atomic<std::int64_t> calls{0};
    std::atomic<std::int64_t> totalMicros{0};
    std::atomic<std::int64_t> maxMicros{0};
    std::atomic<std::int64_t> unavailable{0}; // tries that met a store fault
    std::atomic<std::int64_t> expired{0};     // jobs whose time ran out, or that found the queue full

    void Add(std::int64_t p_micros);
};

// One piece of store work. The network threads hand it over and go on; a pool thread runs
// it, or calls expired() once its deadline has passed (a full queue, a store that stays away).
struct StoreJob {
    std::chrono::steady_clock::time_point deadline;
    // May throw StoreUnavailable: run again with a short pause while the deadline allows.
    std::function<void(Store&)> work;
    std::function<void()> expired;
};

// A fixed number of store connections, each owned by one thread, behind one bounded queue.
class StorePool {
public:
    using Log = std::function<void(const std::string&)>;

    // Opens every connection now, so a store that cannot be opened fails the start.
    // p_times outlives the pool.
    StorePool(const StoreFactory& p_factory, std::size_t p_connections, std::size_t p_queueLimit,
              StoreTimes& p_times, Log p_log);
    ~StorePool();
    StorePool(const StorePool&) = delete;
    StorePool& operator=(const StorePool&) = delete;

    // Never blocks. A full queue or a stopped pool calls p_job.expired() at once.
    void Submit(StoreJob p_job);
    // Ends the threads after the job each one runs; queued jobs are dropped unrun.
    void Stop();

    std::size_t Queued() const;

private:
    void Run(Store& p_store);

    std::vector<std::unique_ptr<Store>> _stores;
    std::vector<std::thread> _threads;
    std::size_t _queueLimit;
    Log _log;
    mutable std::mutex _mutex;
    std::condition_variable _wake;
    std::deque<StoreJob> _queue;
    bool _stopping = false;
    StoreTimes& _times;
};

} // namespace devserver
