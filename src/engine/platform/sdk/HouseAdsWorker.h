#pragma once

#include <functional>
#include <memory>
#include <thread>

namespace engine {

// The house-ads network's SDK thread: runs posted callbacks one at a time, in posting order.
class HouseAdsWorker {
public:
    // p_waitForCallbacks: Post returns only after the job has run (the job still runs on
    // the worker thread).
    explicit HouseAdsWorker(bool p_waitForCallbacks);
    HouseAdsWorker(const HouseAdsWorker&) = delete;
    HouseAdsWorker& operator=(const HouseAdsWorker&) = delete;
    // Drops jobs not yet started; waits for the running one unless called from it.
    ~HouseAdsWorker();

    // Any thread. An error escaping a job is logged; the thread goes on.
    void Post(std::function<void()> p_job);
    // Blocks until every job posted so far has run. Not from the worker thread itself.
    void WaitIdle();
    bool IsWorkerThread() const;
    std::thread::id ThreadId() const;

private:
    struct Shared;
    static void Run(const std::shared_ptr<Shared>& p_shared);

    std::shared_ptr<Shared> _shared;
    std::thread _thread;
    bool _waitForCallbacks;
};

} // namespace engine
