#pragma once

#include <functional>
#include <string>

#include "platform/scene/Tasks.h"

namespace engine {

enum class StartRule {
    KillRunning, // the running task is killed and the new one starts
    KeepRunning, // the new start is dropped while the running one goes on
};

// A single start of a task: at most one task runs under a handle at a time. The task
// stops when the handle is destroyed.
class TaskHandle {
public:
    TaskHandle() = default;
    TaskHandle(const TaskHandle&) = delete;
    TaskHandle& operator=(const TaskHandle&) = delete;
    ~TaskHandle() { Kill(); }

    // Returns false when the start was dropped under KeepRunning. The factory is called
    // only when the task really starts.
    bool Start(StartRule p_rule, GameObject* p_owner, const std::function<Task()>& p_factory,
               std::string p_tag = {});
    bool IsRunning() const { return _ref.IsRunning(); }
    void Kill() { _ref.Kill(); }

private:
    TaskRef _ref;
};

} // namespace engine
