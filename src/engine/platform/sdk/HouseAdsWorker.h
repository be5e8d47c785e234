#pragma once

#include <functional>
#include <memory>
#include <thread>

#include "platform/io/WorkQueue.h"

namespace engine {

// The house-ads network's SDK "thread": runs posted callbacks one at a time, in posting
// order, on a background queue (a thread on the desktop, slices between frames in the browser).
class HouseAdsWorker {
public:
    // p_waitForCallbacks: Post returns only after the job has run (the job still runs on
    // the worker's queue).
    explicit HouseAdsWorker(bool p_waitForCallbacks);
    HouseAdsWorker(const HouseAdsWorker&) = delete;
    HouseAdsWorker& operator=(const HouseAdsWorker&) = delete;
    // Drops jobs not yet started; waits for the running one unless called from it.
    ~HouseAdsWorker();

    // Any thread. An error escaping a job is logged; the worker goes on.
    void Post(std::function<void()> p_job);
    // Blocks until every job posted so far has run. Not from the worker itself.
    void WaitIdle();
    bool IsWorkerThread() const;
    // The thread the jobs run on (known once one has run).
    std::thread::id ThreadId() const;

private:
    struct Shared;

    std::shared_ptr<Shared> _shared;
    std::unique_ptr<WorkQueue> _queue;
    bool _waitForCallbacks;
};

} // namespace engine
