/*
 * Turns numbers into text with spaces between groups of three digits, rolls a label from one
 * number to another, and measures the direction of a vector. The two SpacedNumber functions pick
 * the group count by size and leave the splitting to FormatDigitGroups. A roll runs as a free task
 * that writes each intermediate value through SpacedNumber and ends early once the label's object
 * is gone.
 */
#include "screens/Notation.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "platform/scene/GameObject.h"
#include "platform/scene/Tasks.h"
#include "platform/ui/Text.h"

namespace {
constexpr int SPACED_GROUPS = 2;         // "### ###"
constexpr int SPACED_MILLION_GROUPS = 3; // "### ### ###"
constexpr float RAD_TO_DEG = 57.29578f;
constexpr float EPSILON_NORMAL_SQRT = 1e-15f;
} // namespace

// Writes exactly p_groups groups: 1234567 in two groups gives "1234 567", and 5 in two groups
// gives " 5" with an empty lead. Callers therefore choose the count to suit the size of the value.
std::string Notation::FormatDigitGroups(long long p_value, int p_groups) {
    const bool negative = p_value < 0;
    // Through unsigned so that the lowest int has a magnitude too.
    unsigned long long magnitude =
        negative ? 0ULL - static_cast<unsigned long long>(p_value) : static_cast<unsigned long long>(p_value);
    // Zero has no digits here, so its groups would be blank; both callers send small values to
    // std::to_string instead.
    const std::string digits = magnitude == 0 ? std::string() : std::to_string(magnitude);

    // The rightmost groups hold three positions each; the leftmost takes what is left.
    std::string result;
    const long long fixed = 3LL * (p_groups - 1);
    const long long lead = static_cast<long long>(digits.size()) - fixed;
    if (lead > 0) {
        result.append(digits, 0, static_cast<std::size_t>(lead));
    }
    for (int group = p_groups - 2; group >= 0; --group) {
        result.push_back(' ');
        // Counted from the right end: for 12345 in two groups the lead is "12", then group 0 has
        // end 5 and begin 2, which gives "345".
        const long long end = static_cast<long long>(digits.size()) - 3LL * group;
        const long long begin = std::max(0LL, end - 3);
        if (end > 0) {
            result.append(digits, static_cast<std::size_t>(begin), static_cast<std::size_t>(end - begin));
        }
    }
    return negative ? "-" + result : result;
}

std::string Notation::SpacedNumber(int p_value) {
    if (p_value >= 1000000) {
        return FormatDigitGroups(p_value, SPACED_MILLION_GROUPS);
    }
    if (p_value >= 1000 || p_value <= -1000) {
        return FormatDigitGroups(p_value, SPACED_GROUPS);
    }
    return std::to_string(p_value);
}

// Differs from SpacedNumber below zero only: -1500 stays "-1500" here, while SpacedNumber gives
// "-1 500".
std::string Notation::SpacedNumberOverMillon(int p_value) {
    if (p_value >= 1000000) {
        return FormatDigitGroups(p_value, SPACED_MILLION_GROUPS);
    }
    if (p_value >= 1000) {
        return FormatDigitGroups(p_value, SPACED_GROUPS);
    }
    return std::to_string(p_value);
}

void Notation::RollNumbers(int p_NewValue, int p_PreviousValue, engine::Text* p_TextComponent) {
    // Not bound to any object: a roll is never stopped by another one or by its screen.
    engine::Tasks::Start(C_RollNumbers(p_NewValue, p_PreviousValue, p_TextComponent));
}

engine::Task Notation::C_RollNumbers(int p_NewValue, int p_PreviousValue, engine::Text* p_TextComponent) {
    if (p_TextComponent == nullptr) {
        co_return;
    }
    // A weak reference lets the roll notice the label's end without prolonging its life. It is
    // tested before each write because the object may be destroyed during a wait.
    const std::weak_ptr<bool> labelLife = p_TextComponent->gameObject().LifeToken();
    auto labelAlive = [&labelLife] {
        const auto life = labelLife.lock();
        return life && *life;
    };

    // 64-bit so that a roll between far-apart values cannot overflow.
    const long long target = p_NewValue;
    const long long difference = target - p_PreviousValue;
    const float share = static_cast<float>(difference) / static_cast<float>(ROLL_STEPS);
    // Rounded away from zero, so a share of 0.3 becomes 1 and -0.3 becomes -1. A step of 0 would
    // keep the loops below from ever reaching the target.
    const long long step = static_cast<long long>(difference >= 0 ? std::ceil(share) : std::floor(share));
    long long current = p_PreviousValue;

    // At most one of the two loops runs, and clamping to the target makes the last value exact.
    // With equal values neither runs and the label is left untouched.
    while (current < target) {
        current = std::min(target, current + step);
        if (!labelAlive()) {
            co_return;
        }
        p_TextComponent->text = SpacedNumber(static_cast<int>(current));
        co_await engine::WaitForSeconds{ROLL_UP_DELAY};
    }
    while (current > target) {
        current = std::max(target, current + step);
        if (!labelAlive()) {
            co_return;
        }
        p_TextComponent->text = SpacedNumber(static_cast<int>(current));
        co_await engine::WaitForSeconds{ROLL_DOWN_DELAY};
    }
}

// Gives degrees counterclockwise from +X, from 0 up to 360. For (0, -1) the unsigned angle is 90,
// the sign -1 and the offset 360, so the result is 270.
float Notation::DirectionAngle(engine::Vec2 p_directionVector) {
    _angleSign = p_directionVector.y >= 0 ? 1.0f : -1.0f;
    _angleOffset = _angleSign >= 0 ? 0.0f : 360.0f;

    // The unsigned angle between +X and the vector.
    const engine::Vec2 axis{1, 0};
    const float root =
        std::sqrt((axis.x * axis.x + axis.y * axis.y) *
                  (p_directionVector.x * p_directionVector.x + p_directionVector.y * p_directionVector.y));
    float angle = 0;
    // A vector of almost no length has no direction and would divide by zero; its angle stays 0.
    if (root >= EPSILON_NORMAL_SQRT) {
        const float dot = axis.x * p_directionVector.x + axis.y * p_directionVector.y;
        // Rounding can push the quotient slightly past 1, where acos returns NaN, hence the clamp.
        angle = std::acos(std::clamp(dot / root, -1.0f, 1.0f)) * RAD_TO_DEG;
    }
    return angle * _angleSign + _angleOffset;
}
