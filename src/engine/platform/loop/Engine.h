#pragma once

#include <functional>

namespace engine {

// The frame: platform events, the main-thread queue, creation steps, first-frame steps,
// per-frame steps, timed tasks, tweens, deferred destruction and scene loads, drawing.
class Engine {
public:
    // Hooks the application layer fills in: reading platform events, and drawing.
    static inline std::function<void()> pumpEvents;
    static inline std::function<void()> draw;

    // Longest step a frame takes, so a stalled frame never makes animations jump.
    static constexpr double MAX_DELTA = 0.1;

    // p_maxDelta: the frame loop passes more than MAX_DELTA after it slept on purpose while
    // nothing animated, so that timed waits end on time.
    static void Frame(double p_deltaTime, double p_maxDelta = MAX_DELTA);

    // Application events, delivered to every awake component.
    static void SendApplicationPause(bool p_paused);
    static void RequestQuit() { s_quitRequested = true; }
    static bool QuitRequested() { return s_quitRequested; }

    // Target frame rate and screen sleep, as the game asks for them.
    static inline int targetFrameRate = 60;
    static inline bool neverSleep = false;

    // Destroys every object, task, tween and pending work; clock back to zero. Tests.
    static void Reset();

private:
    static inline bool s_quitRequested = false;
};

} // namespace engine
