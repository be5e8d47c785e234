/*
 * Holds an easing curve as a list of keys ordered by time, sampled through Evaluate.
 */
#pragma once

#include <vector>

namespace engine {

// An editor-set easing curve: keyframes joined by cubic Hermite segments.
class AnimationCurve {
public:
    struct Keyframe {
        float time = 0;
        float value = 0;
        float inTangent = 0;
        float outTangent = 0;
    };

    AnimationCurve() = default;
    explicit AnimationCurve(std::vector<Keyframe> p_keys);

    float Evaluate(float p_time) const;
    const std::vector<Keyframe>& Keys() const { return _keys; }
    bool Empty() const { return _keys.empty(); }

    // Slopes of 1 make the cubic follow time exactly from 0 to 1; outside that it holds 0 or 1,
    // unlike an empty curve.
    static AnimationCurve Linear() { return AnimationCurve({{0, 0, 1, 1}, {1, 1, 1, 1}}); }

private:
    std::vector<Keyframe> _keys;
};

} // namespace engine
