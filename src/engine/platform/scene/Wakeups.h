#pragma once

#include <limits>

namespace engine {

// When the frame loop must run its next frame although nothing animates: at a game time,
// on the very next frame, or at every poll of a condition checked each frame.
struct Wake {
    double at = std::numeric_limits<double>::infinity();
    bool nextFrame = false;
    bool polls = false;

    void Merge(const Wake& p_other);
};

// Deadlines that no timed task or tween stands for: a component that compares the clock in
// its per-frame step (a countdown, a button that appears after a while) asks to be woken at
// the moment its picture changes, or the idle loop would sleep through it.
class Wakeups {
public:
    // Game time (Time::time()) at which a frame must run. Main thread.
    static void At(double p_gameTime);
    // The earliest deadline still ahead of the clock; those the clock has reached are
    // forgotten (their frame has run).
    static double Next();
    static void Reset();
};

} // namespace engine
