#include "platform/io/WorkQueue.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {
namespace {

using Step = std::function<bool()>;

} // namespace

// The queues' shared step runner, for the state outside the class.
struct WorkQueueAccess {
    static bool Step(const std::function<bool()>& p_step, const std::string& p_name) {
        return WorkQueue::RunStep(p_step, p_name);
    }
};

namespace {

double SteadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A thread of the queue's own, started with the first job. The thread holds the state, so
// a queue dropped from inside one of its own jobs lets the thread finish and end alone.
class ThreadedQueue final : public WorkQueue {
public:
    ~ThreadedQueue() override {
        {
            std::lock_guard lock(_state->mutex);
            _state->stopping = true;
        }
        _state->wake.notify_all();
        if (_thread.joinable()) {
            if (_thread.get_id() == std::this_thread::get_id()) {
                _thread.detach();
            } else {
                _thread.join();
            }
        }
    }

    void PostSteps(Step p_step) override {
        {
            std::lock_guard lock(_state->mutex);
            _state->jobs.push_back(std::move(p_step));
            if (!_thread.joinable()) {
                _thread = std::thread([state = _state, name = _name] { Run(*state, name); });
            }
        }
        _state->wake.notify_one();
    }

    void Flush() override {
        std::unique_lock lock(_state->mutex);
        _state->idle.wait(lock, [this] { return _state->jobs.empty() && !_state->busy; });
    }

    // Any thread: the worker names itself before its first job, and other threads read
    // either no thread or the worker, never their own.
    bool InJob() const override { return std::this_thread::get_id() == _state->worker.load(); }

    bool Pending() const override {
        std::lock_guard lock(_state->mutex);
        return !_state->jobs.empty() || _state->busy;
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable wake;
        std::condition_variable idle;
        std::deque<Step> jobs;
        bool busy = false;
        bool stopping = false;
        std::atomic<std::thread::id> worker{};
    };

    static void Run(State& p_state, const std::string& p_name) {
        p_state.worker = std::this_thread::get_id();
        std::unique_lock lock(p_state.mutex);
        for (;;) {
            p_state.wake.wait(lock, [&] { return p_state.stopping || !p_state.jobs.empty(); });
            if (p_state.jobs.empty()) {
                return; // stopping, with everything done
            }
            Step job = std::move(p_state.jobs.front());
            p_state.jobs.pop_front();
            p_state.busy = true;
            lock.unlock();
            while (RunStep(job, p_name)) {
            }
            job = nullptr; // captured objects go outside the lock
            lock.lock();
            p_state.busy = false;
            if (p_state.jobs.empty()) {
                p_state.idle.notify_all();
            }
        }
    }

    std::shared_ptr<State> _state = std::make_shared<State>();
    std::thread _thread;
};

// A sliced queue's jobs; the registry holds it too, so a queue dropped from inside one of
// its own steps leaves the rest to the slices and goes when they are done.
struct SlicedState {
    mutable std::mutex mutex;
    std::deque<Step> jobs;
    std::string name = "WorkQueue";
    bool inJob = false;
    bool orphaned = false;

    bool Pending() const {
        std::lock_guard lock(mutex);
        return !jobs.empty();
    }

    // One step of the front job; false when nothing was pending.
    bool StepOnce() {
        Step step;
        {
            std::lock_guard lock(mutex);
            if (jobs.empty()) {
                return false;
            }
            // The job leaves the deque while it runs: a step may post to this queue.
            step = std::move(jobs.front());
            jobs.pop_front();
        }
        inJob = true;
        const bool more = WorkQueueAccess::Step(step, name);
        inJob = false;
        if (more) {
            std::lock_guard lock(mutex);
            jobs.push_front(std::move(step));
        }
        return true;
    }
};

std::mutex s_slicedMutex;
std::vector<std::shared_ptr<SlicedState>> s_sliced; // live sliced queues, in creation order
std::size_t s_nextQueue = 0;                        // where the next slice starts, so no queue starves

void Unregister(const SlicedState* p_state) {
    std::lock_guard lock(s_slicedMutex);
    std::erase_if(s_sliced, [&](const auto& p_entry) { return p_entry.get() == p_state; });
}

// Steps on the main thread: RunSlice between frames, Flush at once.
class SlicedQueue final : public WorkQueue {
public:
    SlicedQueue() {
        std::lock_guard lock(s_slicedMutex);
        s_sliced.push_back(_state);
    }

    ~SlicedQueue() override {
        if (_state->inJob) {
            _state->orphaned = true; // the slices finish it
            return;
        }
        Flush();
        Unregister(_state.get());
    }

    void PostSteps(Step p_step) override {
        std::lock_guard lock(_state->mutex);
        _state->jobs.push_back(std::move(p_step));
    }

    void SetName(std::string_view p_name) override {
        WorkQueue::SetName(p_name);
        std::lock_guard lock(_state->mutex);
        _state->name = p_name;
    }

    void Flush() override {
        while (_state->StepOnce()) {
        }
    }

    bool InJob() const override { return _state->inJob; }

    bool Pending() const override { return _state->Pending(); }

private:
    std::shared_ptr<SlicedState> _state = std::make_shared<SlicedState>();
};

} // namespace

std::unique_ptr<WorkQueue> WorkQueue::Threaded() {
    return std::make_unique<ThreadedQueue>();
}

std::unique_ptr<WorkQueue> WorkQueue::Sliced() {
    return std::make_unique<SlicedQueue>();
}

void WorkQueue::Post(std::function<void()> p_job) {
    PostSteps([job = std::move(p_job)] {
        job();
        return false;
    });
}

void WorkQueue::SetName(std::string_view p_name) {
    _name = p_name;
}

bool WorkQueue::RunStep(const std::function<bool()>& p_step, const std::string& p_name) {
    try {
        return p_step();
    } catch (const std::exception& e) {
        // Nobody waits for background work; the log is the only place its failure can go.
        spdlog::error("{}: a background job failed: {}", p_name, e.what());
    } catch (...) {
        spdlog::error("{}: a background job failed with an unknown exception", p_name);
    }
    return false;
}

bool WorkQueue::RunSlice(double p_seconds, const std::function<double()>& p_now) {
    const auto now = [&] { return p_now ? p_now() : SteadySeconds(); };
    const double start = now();
    double longest = 0;
    for (;;) {
        // A step is not begun when one as long as the longest so far would overrun the slice.
        const double elapsed = now() - start;
        if (elapsed > 0 && elapsed + longest > p_seconds) {
            return SlicedPending();
        }
        std::shared_ptr<SlicedState> queue;
        {
            std::lock_guard lock(s_slicedMutex);
            for (std::size_t i = 0; i < s_sliced.size() && !queue; ++i) {
                const std::shared_ptr<SlicedState>& candidate = s_sliced[(s_nextQueue + i) % s_sliced.size()];
                if (candidate->Pending()) {
                    queue = candidate;
                    s_nextQueue = (s_nextQueue + i + 1) % s_sliced.size();
                }
            }
        }
        if (!queue) {
            return false;
        }
        const double before = now();
        queue->StepOnce();
        longest = std::max(longest, now() - before);
        if (queue->orphaned && !queue->Pending()) {
            Unregister(queue.get());
        }
    }
}

bool WorkQueue::SlicedPending() {
    std::lock_guard lock(s_slicedMutex);
    return std::any_of(s_sliced.begin(), s_sliced.end(),
                       [](const auto& p_queue) { return p_queue->Pending(); });
}

} // namespace engine
