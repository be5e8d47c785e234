/*
 * Maps progress to an eased value with one closed formula per curve, and looks curves up by name.
 * Progress is not clamped here.
 */
#include "platform/scene/Ease.h"

#include "platform/io/EnumNames.h"

#include <array>
#include <cmath>
#include <utility>

namespace engine {
namespace {
// Makes the Back curves overshoot by about a tenth: InBack dips to roughly -0.1 near t = 0.42.
constexpr float BACK_OVERSHOOT = 1.70158f;

// Four parabolas of equal steepness, each shifted to the middle of its bounce. At t = 0.5 the
// second applies: t becomes about -0.045, giving 0.0156 + 0.75 = 0.766.
float OutBounce(float t) {
    if (t < 1 / 2.75f) {
        return 7.5625f * t * t;
    }
    if (t < 2 / 2.75f) {
        t -= 1.5f / 2.75f;
        return 7.5625f * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return 7.5625f * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return 7.5625f * t * t + 0.984375f;
}
} // namespace

float Evaluate(Ease p_ease, float t) {
    switch (p_ease) {
    case Ease::Unset:
    case Ease::Linear:
        return t;
    case Ease::InQuad:
        return t * t;
    case Ease::OutQuad:
        return -t * (t - 2);
    case Ease::InOutQuad:
        // The halves meet at 0.5, where both formulas give 0.5.
        return t < 0.5f ? 2 * t * t : -1 + (4 - 2 * t) * t;
    case Ease::InBack:
        return t * t * ((BACK_OVERSHOOT + 1) * t - BACK_OVERSHOOT);
    case Ease::OutBack: {
        const float u = t - 1;
        return u * u * ((BACK_OVERSHOOT + 1) * u + BACK_OVERSHOOT) + 1;
    }
    case Ease::OutBounce:
        return OutBounce(t);
    case Ease::InExpo:
        // The power alone would give about 0.001 at t = 0, so the start is pinned to exactly 0;
        // OutExpo pins its end likewise.
        return t == 0 ? 0 : std::pow(2.0f, 10 * (t - 1));
    case Ease::OutExpo:
        return t == 1 ? 1 : 1 - std::pow(2.0f, -10 * t);
    }
    return t;
}

Ease EaseFromName(std::string_view p_name) {
    static constexpr EnumNames NAMES{std::array<EnumName<Ease>, 9>{{
        {Ease::Linear, "Linear"},
        {Ease::InQuad, "InQuad"},
        {Ease::OutQuad, "OutQuad"},
        {Ease::InOutQuad, "InOutQuad"},
        {Ease::InBack, "InBack"},
        {Ease::OutBack, "OutBack"},
        {Ease::OutBounce, "OutBounce"},
        {Ease::InExpo, "InExpo"},
        {Ease::OutExpo, "OutExpo"},
    }}};
    return NAMES.Parse(p_name).value_or(Ease::Unset);
}

} // namespace engine
