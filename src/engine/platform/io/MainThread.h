#pragma once

#include <functional>

namespace engine {

// Work posted from other threads (network, HTTP, ads, analytics) runs on the main thread
// while the engine drains its queue at the start of each frame.
class MainThread {
public:
    // Thread-safe; may be called from any thread.
    static void Post(std::function<void()> p_work);

    // Runs everything posted so far, in posting order. Main thread only. Work posted while
    // draining runs on the next drain, so a flood cannot starve the frame. A piece of work that
    // throws is logged as an error and the rest still runs.
    static void Drain();

    // Drops everything pending (tests, scene teardown).
    static void Clear();

    static std::size_t PendingCount();

    // Called after every Post, on the posting thread, so a sleeping frame loop wakes at once
    // (the window pushes an event). Must be thread-safe; set on the main thread only.
    static void SetWakeHook(std::function<void()> p_wake);
};

} // namespace engine
