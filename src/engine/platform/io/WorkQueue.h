#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

// Work that must not hold up a frame, done in order: jobs posted to one queue run one after
// another, each finished before the next starts. A job may come in steps (a function that
// returns true while more remains), so that a long search can run between frames.
//
// Two runners: threaded (a thread of the queue's own; the desktop) and sliced (the steps run
// on the main thread between frames, at most SLICE_SECONDS of them a frame, for a browser
// that has no threads). Create() gives the kind the build chose; tests make both.
// Jobs never touch objects: what they find goes back through MainThread::Post or state the
// owner polls, exactly as from any other thread.
class WorkQueue {
public:
    static constexpr double SLICE_SECONDS = 0.004;

    // The kind of runner this build uses.
    static std::unique_ptr<WorkQueue> Create();
    static std::unique_ptr<WorkQueue> Threaded();
    static std::unique_ptr<WorkQueue> Sliced();

    // Finishes what was posted (a save must not be lost); an owner that wants a job dropped
    // stops it by its own flag first.
    virtual ~WorkQueue() = default;
    WorkQueue() = default;
    WorkQueue(const WorkQueue&) = delete;
    WorkQueue& operator=(const WorkQueue&) = delete;

    // Any thread. A job that throws is logged (with this queue's name) and the next one runs.
    void Post(std::function<void()> p_job);
    // p_step runs until it returns false.
    virtual void PostSteps(std::function<bool()> p_step) = 0;
    // Returns when every job posted so far has run. Threaded: waits for the thread. Sliced:
    // runs what remains at once, on the caller's thread. Not from inside a job.
    virtual void Flush() = 0;
    // True on the queue's own thread, or inside a step of a sliced queue.
    virtual bool InJob() const = 0;
    // Jobs posted and not yet finished.
    virtual bool Pending() const = 0;

    // Names the queue in its error lines.
    virtual void SetName(std::string_view p_name);

    // The sliced queues' share of a frame: runs steps of every sliced queue, in turn, until
    // p_seconds have passed on p_now (at least one step when any is pending). Main thread.
    // Returns whether work remains.
    static bool RunSlice(double p_seconds = SLICE_SECONDS, const std::function<double()>& p_now = {});
    // Whether any sliced queue holds work: the loop must not sleep while it does.
    static bool SlicedPending();

protected:
    friend struct WorkQueueAccess;
    // One step, its error logged: true while the job has more steps.
    static bool RunStep(const std::function<bool()>& p_step, const std::string& p_name);
    std::string _name = "WorkQueue";
};

} // namespace engine
