/*
 * Runs coroutines as timed tasks on game time. Start wraps a coroutine in a shared record and runs
 * it to its first wait; the wait calls SuspendCurrent, which notes on the current record what to
 * resume and when. Step then visits the records once per call, ends those whose owner is gone and
 * resumes those that are due. Finished records stay in the list until Step compacts it, while
 * callers hold weak references that simply stop reporting a running task.
 */
#include "platform/scene/Tasks.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <limits>
#include <vector>

#include "platform/scene/GameObject.h"
#include "platform/scene/TaskHandle.h"
#include "platform/scene/Time.h"

namespace engine {
namespace detail {

struct RunningTask {
    Task root;
    std::string tag;
    GameObject* owner = nullptr;
    std::weak_ptr<bool> ownerLife;

    // The innermost suspended coroutine, which may be a child of root. Resuming it, not root,
    // continues the task where it stopped.
    std::coroutine_handle<> leaf;
    WaitKind kind = WaitKind::None;
    double resumeAt = 0;
    std::int64_t suspendedFrame = 0;
    std::function<bool()> predicate;

    bool running = false; // inside a resume right now
    // A kill requested while the task was executing; Resume carries it out once control comes
    // back.
    bool killed = false;
    bool finished = false;
};

} // namespace detail

namespace {
using detail::RunningTask;
using detail::WaitKind;

// Times are sums of frame deltas; without a tolerance 12 frames of 1/60 s would fall a
// hair short of 0.2 s and resume one frame late.
constexpr double TIME_EPSILON = 1e-6;

struct Scheduler {
    std::vector<std::shared_ptr<RunningTask>> tasks;
    RunningTask* current = nullptr;
};

Scheduler& S() {
    static Scheduler* scheduler = new Scheduler;
    return *scheduler;
}

void Finish(RunningTask& p_task) {
    // Set before the frame is destroyed, so a Kill made by a destructor of the frame's locals
    // returns at once.
    p_task.finished = true;
    p_task.predicate = nullptr;
    p_task.root.Reset();
}

void Kill(RunningTask& p_task) {
    if (p_task.finished) {
        return;
    }
    if (p_task.running) {
        // Destroying a frame that is executing is undefined; it goes when it suspends.
        p_task.killed = true;
        return;
    }
    Finish(p_task);
}

// Runs p_handle until the task suspends again or ends.
void Resume(RunningTask& p_task, std::coroutine_handle<> p_handle) {
    // Resumes can nest, because a running task may start another one. Restoring the outer task
    // lets its next wait be recorded on the right record.
    RunningTask* previous = S().current;
    S().current = &p_task;
    p_task.running = true;
    p_task.kind = WaitKind::None;
    p_handle.resume();
    p_task.running = false;
    S().current = previous;

    // Checked before completion, so an error from a task that was killed while running is not
    // logged.
    if (p_task.killed) {
        Finish(p_task);
        return;
    }
    // A child that ends hands control to its parent within the same resume, so root being done
    // means the whole chain has ended. A child's error gets here only if no parent caught it.
    if (p_task.root.Done()) {
        if (auto error = p_task.root.Handle().promise().exception) {
            try {
                std::rethrow_exception(error);
            } catch (const std::exception& e) {
                spdlog::error("Tasks::Step(): task {} ended with an error: {}", p_task.tag, e.what());
            } catch (...) {
                spdlog::error("Tasks::Step(): task {} ended with an unknown error", p_task.tag);
            }
        }
        Finish(p_task);
    }
}

bool OwnerGone(const RunningTask& p_task) {
    if (p_task.owner == nullptr) {
        return false;
    }
    // The life token is tested first, because owner may be dereferenced only while the object
    // exists. An inactive owner counts as gone too, so switching it off ends the task rather than
    // pausing it.
    return p_task.ownerLife.expired() || !*p_task.ownerLife.lock() || !p_task.owner->ActiveInHierarchy();
}

bool IsDue(const RunningTask& p_task) {
    // A wait never ends in the frame it began: one recorded in frame 7 is looked at from frame 8
    // on, even with 0 seconds.
    if (Time::frameCount() <= p_task.suspendedFrame) {
        return false;
    }
    switch (p_task.kind) {
    case WaitKind::Seconds:
        return Time::time() + TIME_EPSILON >= p_task.resumeAt;
    case WaitKind::Frame:
        return true;
    case WaitKind::Until:
        return p_task.predicate();
    case WaitKind::While:
        return !p_task.predicate();
    case WaitKind::None:
        return false;
    }
    return false;
}

void Compact() {
    std::erase_if(S().tasks, [](const auto& t) { return t->finished; });
}
} // namespace

void detail::SuspendCurrent(std::coroutine_handle<> p_leaf, WaitKind p_kind, double p_seconds,
                            std::function<bool()> p_predicate) {
    RunningTask* task = S().current;
    if (task == nullptr) {
        // Awaited outside the scheduler: nobody would ever resume it.
        spdlog::error(
            "Tasks::SuspendCurrent(): a wait was awaited by a task that was not started with Tasks::Start");
        std::terminate();
    }
    task->leaf = p_leaf;
    task->kind = p_kind;
    // Counted from the current frame's time: a 0.2 s wait begun at 1.0 is due at 1.2.
    task->resumeAt = Time::time() + p_seconds;
    task->suspendedFrame = Time::frameCount();
    task->predicate = std::move(p_predicate);
}

bool TaskRef::IsRunning() const {
    auto task = _task.lock();
    return task && !task->finished && !task->killed;
}

void TaskRef::Kill() {
    if (auto task = _task.lock()) {
        engine::Kill(*task);
    }
}

TaskRef Tasks::Start(Task p_task, GameObject* p_owner, std::string p_tag) {
    if (!p_task.Valid()) {
        return {};
    }
    auto task = std::make_shared<RunningTask>();
    task->root = std::move(p_task);
    task->tag = std::move(p_tag);
    task->owner = p_owner;
    if (p_owner != nullptr) {
        task->ownerLife = p_owner->LifeToken();
    }
    // Listed before its first step runs, so kills and counts made from inside that step find it.
    S().tasks.push_back(task);
    // Coroutines start suspended, so with a destroyed or inactive owner the task is dropped
    // without running any of its body.
    if (OwnerGone(*task)) {
        Finish(*task);
        return TaskRef(task);
    }
    Resume(*task, task->root.Handle());
    return TaskRef(task);
}

namespace {
// The action is taken by value and so lives in the coroutine's frame until it is called. A delay
// of 0 still means the next frame, not an immediate call.
Task DelayedCallTask(double p_seconds, std::function<void()> p_action) {
    co_await WaitForSeconds{p_seconds};
    p_action();
}
} // namespace

TaskRef Tasks::DelayedCall(double p_seconds, std::function<void()> p_action, GameObject* p_owner,
                           std::string p_tag) {
    return Start(DelayedCallTask(p_seconds, std::move(p_action)), p_owner, std::move(p_tag));
}

void Tasks::KillByTag(std::string_view p_tag) {
    // Works on a copy, because killing destroys coroutine locals, whose destructors may start
    // tasks and grow the list.
    const auto snapshot = S().tasks;
    for (const auto& task : snapshot) {
        if (task->tag == p_tag) {
            engine::Kill(*task);
        }
    }
}

void Tasks::KillBoundTo(const std::unordered_set<const GameObject*>& p_objects) {
    const auto snapshot = S().tasks;
    for (const auto& task : snapshot) {
        // The owner is compared by address and not dereferenced here.
        if (task->owner != nullptr && p_objects.contains(task->owner)) {
            engine::Kill(*task);
        }
    }
}

void Tasks::KillAll() {
    const auto snapshot = S().tasks;
    for (const auto& task : snapshot) {
        engine::Kill(*task);
    }
}

std::size_t Tasks::RunningCount() {
    return static_cast<std::size_t>(std::count_if(S().tasks.begin(), S().tasks.end(),
                                                  [](const auto& t) { return !t->finished && !t->killed; }));
}

std::size_t Tasks::CountByTag(std::string_view p_tag) {
    return static_cast<std::size_t>(std::count_if(S().tasks.begin(), S().tasks.end(), [&](const auto& t) {
        return !t->finished && !t->killed && t->tag == p_tag;
    }));
}

Tasks::Wake Tasks::NextWake() {
    // Infinity is the neutral start for the minimum: waits due at 3.0 and 2.5 leave 2.5, and no
    // timed wait leaves infinity.
    Wake wake{std::numeric_limits<double>::infinity()};
    for (const auto& task : S().tasks) {
        if (task->finished || task->killed) {
            continue;
        }
        switch (task->kind) {
        case WaitKind::Seconds:
            wake.at = std::min(wake.at, task->resumeAt);
            break;
        case WaitKind::Until:
        case WaitKind::While:
            wake.polls = true;
            break;
        case WaitKind::Frame:
        case WaitKind::None:
            wake.nextFrame = true;
            break;
        }
    }
    return wake;
}

void Tasks::Step() {
    // Walk by index over the tasks present at the start: tasks started during the step
    // have already run their first step and wait for a later frame.
    const std::size_t count = S().tasks.size();
    for (std::size_t i = 0; i < count && i < S().tasks.size(); ++i) {
        // Holds a share of its own, since a task started during Resume can reallocate the list.
        std::shared_ptr<RunningTask> task = S().tasks[i];
        if (task->finished) {
            continue;
        }
        // Tested before IsDue, so a predicate is not called once its owner is gone.
        if (OwnerGone(*task)) {
            engine::Kill(*task);
            continue;
        }
        if (IsDue(*task)) {
            Resume(*task, task->leaf);
        }
    }
    // Erasing waits until the walk is over, as it would shift the indexes.
    Compact();
}

bool TaskHandle::Start(StartRule p_rule, GameObject* p_owner, const std::function<Task()>& p_factory,
                       std::string p_tag) {
    if (_ref.IsRunning()) {
        if (p_rule == StartRule::KeepRunning) {
            return false;
        }
        // The old task is killed before the factory runs. If that task is the one calling, it is
        // only marked and ends at its next suspension.
        _ref.Kill();
    }
    _ref = Tasks::Start(p_factory(), p_owner, std::move(p_tag));
    return true;
}

} // namespace engine
