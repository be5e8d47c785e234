#include <gtest/gtest.h>

#include "screens/ScreenTheme.h"

using Tessory::Managers::BoardTheme;
using Tessory::Managers::ScreenTheme;

namespace {

struct Pair {
    const char* what;
    std::uint32_t foreground;
    std::uint32_t background;
    double minimum;
};

// Every text the screens draw, on what it is drawn on (WCAG AA): 4.5 for body text, 3 for
// large text (bold captions of 58 canvas units and more, about 21 dp bold on a phone 400 dp
// wide) and for the coin and the sun as shapes.
TEST(ScreenThemeTest, EveryLabelReadsOnItsBackground) {
    const Pair pairs[] = {
        {"button caption on go", ScreenTheme::TEXT, ScreenTheme::BUTTON_PRIMARY, 3.0},
        {"button caption on reward", ScreenTheme::TEXT, ScreenTheme::BUTTON_REWARD, 3.0},
        {"button caption on neutral", ScreenTheme::TEXT, ScreenTheme::BUTTON_NEUTRAL, 3.0},
        {"button caption on warning", ScreenTheme::TEXT, ScreenTheme::BUTTON_WARNING, 3.0},
        {"ad tag", ScreenTheme::BUTTON_REWARD, ScreenTheme::TEXT, 4.5},
        {"title on a card", ScreenTheme::TEXT, ScreenTheme::SURFACE, 3.0},
        {"muted text on a card", ScreenTheme::TEXT_MUTED, ScreenTheme::SURFACE, 4.5},
        {"muted text on the background", ScreenTheme::TEXT_MUTED, ScreenTheme::BACKGROUND, 4.5},
        {"intelligence on the sun", ScreenTheme::TEXT_ON_LIGHT, ScreenTheme::SUN_FACE, 4.5},
        {"hint cost on its tag", ScreenTheme::COIN_FACE, ScreenTheme::SURFACE, 4.5},
        {"tile letter on green", ScreenTheme::TEXT, ScreenTheme::RESULT_CORRECT, 3.0},
        {"tile letter on amber", ScreenTheme::TEXT_ON_LIGHT, ScreenTheme::RESULT_ELSEWHERE, 3.0},
        {"tile letter on grey", ScreenTheme::TEXT, ScreenTheme::RESULT_ABSENT, 3.0},
        {"coin on the background", ScreenTheme::COIN_FACE, ScreenTheme::BACKGROUND, 3},
        {"sun on the background", ScreenTheme::SUN_CORE, ScreenTheme::BACKGROUND, 3},
    };
    for (const Pair& p : pairs) {
        EXPECT_GE(BoardTheme::ContrastRatio(p.foreground, p.background), p.minimum) << p.what;
    }
}

// Told apart by lightness as well as hue, so that no colour vision is needed.
TEST(ScreenThemeTest, TheThreeResultColoursDifferInLightness) {
    EXPECT_GE(BoardTheme::ContrastRatio(ScreenTheme::RESULT_CORRECT, ScreenTheme::RESULT_ELSEWHERE), 2.0);
    EXPECT_GE(BoardTheme::ContrastRatio(ScreenTheme::RESULT_CORRECT, ScreenTheme::RESULT_ABSENT), 1.5);
    EXPECT_GE(BoardTheme::ContrastRatio(ScreenTheme::RESULT_ELSEWHERE, ScreenTheme::RESULT_ABSENT), 3.0);
    EXPECT_GE(BoardTheme::ContrastRatio(ScreenTheme::RESULT_ABSENT, ScreenTheme::BACKGROUND), 1.5);
}

} // namespace
