#pragma once

#include <string>

#include "platform/scene/Task.h"
#include "platform/scene/Vector.h"

namespace engine {
class Text;
}

// Figures as the screens show them: digits in groups of three split by spaces, counters that
// roll from one value to another, and the direction of a 2D vector.
class Notation {
public:
    Notation() = delete;

    // The format of a rolling count: at most this many writes per roll.
    static constexpr int ROLL_STEPS = 18;
    static constexpr float ROLL_UP_DELAY = 0.065f;
    static constexpr float ROLL_DOWN_DELAY = 0.03f;

    // 1000 -> "1 000", 1234567 -> "1 234 567", -1234 -> "-1 234", 999 -> "999".
    static std::string SpacedNumber(int p_value);
    // Like SpacedNumber, but every negative value keeps plain digits: -1000 -> "-1000".
    static std::string SpacedNumberOverMillon(int p_value);

    // Counts p_TextComponent from p_PreviousValue to p_NewValue in at most 18 steps: up every
    // 0.065 s, down every 0.03 s. The first step is written at once; a later roll on the same
    // label does not stop this one. The roll ends early if the label is destroyed.
    static void RollNumbers(int p_NewValue, int p_PreviousValue, engine::Text* p_TextComponent);

    // Degrees counter-clockwise from +X, in [0, 360); 0 for the zero vector.
    static float DirectionAngle(engine::Vec2 p_directionVector);

private:
    // The integer formats "### ###" (two groups) and "### ### ###" (three groups): digits
    // fill the groups from the right, the spaces are literal and extra digits stand in front
    // of the leftmost group.
    static std::string FormatDigitGroups(long long p_value, int p_groups);
    static engine::Task C_RollNumbers(int p_NewValue, int p_PreviousValue, engine::Text* p_TextComponent);

    static inline float _angleSign = 1;
    static inline float _angleOffset = 0;
};
