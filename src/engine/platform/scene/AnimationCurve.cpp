/*
 * Sorts the keys by time once, then evaluates the cubic Hermite segment around the requested time.
 * Evaluate relies on that order for its end checks and its binary search.
 */
#include "platform/scene/AnimationCurve.h"

#include <algorithm>

namespace engine {

AnimationCurve::AnimationCurve(std::vector<Keyframe> p_keys) : _keys(std::move(p_keys)) {
    // Stable, so keys that share a time keep their given order.
    std::stable_sort(_keys.begin(), _keys.end(),
                     [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

float AnimationCurve::Evaluate(float p_time) const {
    if (_keys.empty()) {
        return p_time;
    }
    if (p_time <= _keys.front().time) {
        return _keys.front().value;
    }
    if (p_time >= _keys.back().time) {
        return _keys.back().value;
    }
    auto next = std::upper_bound(_keys.begin(), _keys.end(), p_time,
                                 [](float t, const Keyframe& k) { return t < k.time; });
    const Keyframe& b = *next;
    const Keyframe& a = *(next - 1);
    const float span = b.time - a.time;
    if (span <= 0) {
        return b.value;
    }
    const float t = (p_time - a.time) / span;
    const float t2 = t * t;
    const float t3 = t2 * t;
    const float h00 = 2 * t3 - 3 * t2 + 1;
    const float h10 = t3 - 2 * t2 + t;
    const float h01 = -2 * t3 + 3 * t2;
    const float h11 = t3 - t2;
    // Tangents are slopes per unit of time, so span scales them to the 0..1 segment. Linear() at
    // 0.5 gives 0.125 + 0.5 - 0.125 = 0.5.
    return h00 * a.value + h10 * span * a.outTangent + h01 * b.value + h11 * span * b.inTangent;
}

} // namespace engine
