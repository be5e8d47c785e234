#include "platform/scene/Ease.h"

#include <array>
#include <cmath>
#include <utility>

namespace engine {
namespace {
constexpr float BACK_OVERSHOOT = 1.70158f;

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
        return t == 0 ? 0 : std::pow(2.0f, 10 * (t - 1));
    case Ease::OutExpo:
        return t == 1 ? 1 : 1 - std::pow(2.0f, -10 * t);
    }
    return t;
}

Ease EaseFromName(std::string_view p_name) {
    static constexpr std::array<std::pair<std::string_view, Ease>, 9> NAMES{{
        {"Linear", Ease::Linear},
        {"InQuad", Ease::InQuad},
        {"OutQuad", Ease::OutQuad},
        {"InOutQuad", Ease::InOutQuad},
        {"InBack", Ease::InBack},
        {"OutBack", Ease::OutBack},
        {"OutBounce", Ease::OutBounce},
        {"InExpo", Ease::InExpo},
        {"OutExpo", Ease::OutExpo},
    }};
    for (const auto& [name, ease] : NAMES) {
        if (name == p_name) {
            return ease;
        }
    }
    return Ease::Unset;
}

} // namespace engine
