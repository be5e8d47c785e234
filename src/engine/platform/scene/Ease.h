#pragma once

#include <string_view>

namespace engine {

enum class Ease {
    Unset, // the tween system's global default applies
    Linear,
    InQuad,
    OutQuad,
    InOutQuad,
    InBack,
    OutBack,
    OutBounce,
    InExpo,
    OutExpo,
};

// Pure easing curves: f(0) = 0, f(1) = 1.
float Evaluate(Ease p_ease, float p_t);
// "OutQuad" -> Ease::OutQuad; Unset for an unknown name.
Ease EaseFromName(std::string_view p_name);

} // namespace engine
