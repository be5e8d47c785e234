/*
 * Keeps one process-wide list of game times at which a frame is needed, and folds several wake
 * requests into one.
 */
#include "platform/scene/Wakeups.h"

#include <algorithm>
#include <vector>

#include "platform/scene/Time.h"

namespace engine {
namespace {
std::vector<double>& Deadlines() {
    static std::vector<double> deadlines;
    return deadlines;
}
} // namespace

void Wake::Merge(const Wake& p_other) {
    // The defaults, infinity and false, are neutral here, so merging an untouched Wake changes
    // nothing.
    at = std::min(at, p_other.at);
    nextFrame = nextFrame || p_other.nextFrame;
    polls = polls || p_other.polls;
}

void Wakeups::At(double p_gameTime) {
    auto& deadlines = Deadlines();
    // Components ask again every frame: keep one entry per moment.
    if (std::find(deadlines.begin(), deadlines.end(), p_gameTime) == deadlines.end()) {
        deadlines.push_back(p_gameTime);
    }
}

double Wakeups::Next() {
    auto& deadlines = Deadlines();
    const double now = Time::time();
    // Pruning first makes the result strictly later than now: at 5, deadlines 4, 5 and 7 give 7,
    // and an empty list gives infinity.
    std::erase_if(deadlines, [now](double p_at) { return p_at <= now; });
    double next = std::numeric_limits<double>::infinity();
    for (const double at : deadlines) {
        next = std::min(next, at);
    }
    return next;
}

void Wakeups::Reset() {
    Deadlines().clear();
}

} // namespace engine
