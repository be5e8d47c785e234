#pragma once

#include <cmath>

#include "platform/scene/Vector.h"

namespace engine {

// A 2D affine map: x' = a*x + b*y + c, y' = d*x + e*y + f.
struct Affine {
    float a = 1, b = 0, c = 0;
    float d = 0, e = 1, f = 0;

    friend bool operator==(const Affine&, const Affine&) = default;

    Vec2 Apply(Vec2 p_point) const {
        return {a * p_point.x + b * p_point.y + c, d * p_point.x + e * p_point.y + f};
    }
    // Keeps axis-aligned rectangles axis-aligned (no rotation or shear).
    bool IsAxisAligned() const { return b == 0 && d == 0; }

    // This map after p_first: (this * p_first)(p) == this(p_first(p)).
    Affine operator*(const Affine& p_first) const {
        return {a * p_first.a + b * p_first.d,     a * p_first.b + b * p_first.e,
                a * p_first.c + b * p_first.f + c, d * p_first.a + e * p_first.d,
                d * p_first.b + e * p_first.e,     d * p_first.c + e * p_first.f + f};
    }

    // Counter-clockwise rotation by p_degrees about p_pivot (y up).
    static Affine Rotation(float p_degrees, Vec2 p_pivot) {
        const float radians = p_degrees * 3.14159265358979f / 180.0f;
        const float cs = std::cos(radians);
        const float sn = std::sin(radians);
        return {cs, -sn, p_pivot.x - cs * p_pivot.x + sn * p_pivot.y,
                sn, cs,  p_pivot.y - sn * p_pivot.x - cs * p_pivot.y};
    }
};

} // namespace engine
