#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>

#include "platform/scene/Task.h"
#include "platform/scene/Wakeups.h"

namespace engine {

class GameObject;

namespace detail {
struct RunningTask;
}

// A weak reference to a started task.
class TaskRef {
public:
    TaskRef() = default;
    explicit TaskRef(std::weak_ptr<detail::RunningTask> p_task) : _task(std::move(p_task)) {}
    bool IsRunning() const;
    void Kill();

private:
    std::weak_ptr<detail::RunningTask> _task;
};

// The scheduler of timed tasks. Tasks advance once per frame after the per-frame steps.
class Tasks {
public:
    // Runs the task's first step now. A task bound to p_owner stops when that object is
    // destroyed or switched off.
    static TaskRef Start(Task p_task, GameObject* p_owner = nullptr, std::string p_tag = {});
    static TaskRef DelayedCall(double p_seconds, std::function<void()> p_action,
                               GameObject* p_owner = nullptr, std::string p_tag = {});
    static void KillByTag(std::string_view p_tag);
    static void KillBoundTo(const std::unordered_set<const GameObject*>& p_objects);
    static void KillAll();
    static std::size_t RunningCount();
    static std::size_t CountByTag(std::string_view p_tag);

    // What the frame loop may sleep until when nothing animates: the earliest game time at
    // which a timed wait ends (infinity when none), whether a task waits for the next frame,
    // and whether one checks a condition every frame.
    using Wake = engine::Wake;
    static Wake NextWake();

    // Called by the engine once per frame.
    static void Step();
};

} // namespace engine
