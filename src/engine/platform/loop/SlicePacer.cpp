#include "platform/loop/SlicePacer.h"

#include <algorithm>

#include "platform/io/WorkQueue.h"

namespace engine {

void SlicePacer::AnimationFrame(double p_now, bool p_drew, double p_period) {
    _period = p_period;
    if (p_drew) {
        // A browser may run its frames slower than the game's period (a busy compositor, a
        // slow GPU): the last interval, when frames follow one another, says when the next
        // comes, and the time the page waits for it is the slices'.
        const double interval = p_now - _lastDrawn;
        _interval = interval < MAX_INTERVAL_PERIODS * p_period ? interval : p_period;
        _lastDrawn = p_now;
    }
    _lastDrew = p_drew;
    _owed = true;
}

double SlicePacer::Budget(double p_now) const {
    if (_paused) {
        return 0;
    }
    if (_owed) {
        return WorkQueue::SLICE_SECONDS;
    }
    // Nothing drawn for two periods, nor in the last animation frame (a slow frame is not
    // a still one): nothing moves, and no frame waits on the slices.
    const double nextFrame = _lastDrawn + std::max(_period, _interval);
    if (!_lastDrew && p_now > nextFrame + _period) {
        return WorkQueue::SLICE_SECONDS;
    }
    const double left = nextFrame - MARGIN_SECONDS - p_now;
    return left < MIN_SLICE_SECONDS ? 0 : std::min(WorkQueue::SLICE_SECONDS, left);
}

} // namespace engine
