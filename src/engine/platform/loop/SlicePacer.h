#pragma once

#include <limits>

namespace engine {

// When the browser's background slices (WorkQueue::RunSlice) may run between animation
// frames. Each slice is a task of its own, so input and the next animation frame come in
// between: one slice after every animation frame whatever the frame left (the work always
// moves on), then more only while they end before the next drawn frame is due. While nothing
// is drawn the slices follow one another; the page draws nothing for them. The next frame is
// expected after the game's period, or after the last interval between drawn frames when the
// browser runs them slower. Plain arithmetic
// on the caller's clock, so the rules are tested without a browser.
class SlicePacer {
public:
    // Room left before the next frame is due: a later slice would delay it.
    static constexpr double MARGIN_SECONDS = 0.001;
    // A budget shorter than this waits for the next animation frame instead.
    static constexpr double MIN_SLICE_SECONDS = 0.001;
    // Frames further apart than this many periods are not a steady rate to expect again.
    static constexpr double MAX_INTERVAL_PERIODS = 4;

    // At the end of each animation frame: when it began, whether the game ran a frame in it,
    // and the game's frame period.
    void AnimationFrame(double p_now, bool p_drew, double p_period);
    // Hidden, the page runs nothing: the pause itself finishes the work owed.
    void SetPaused(bool p_paused) { _paused = p_paused; }

    // The seconds a slice may take if started at p_now; 0: none until the next animation frame.
    double Budget(double p_now) const;
    // A slice with that budget has run.
    void SliceRan() { _owed = false; }

private:
    double _period = 1.0 / 60.0;
    double _interval = 0; // between the last two drawn frames
    double _lastDrawn = -std::numeric_limits<double>::infinity();
    bool _lastDrew = false;
    bool _owed = false;
    bool _paused = false;
};

} // namespace engine
