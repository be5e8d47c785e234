/*
 * Drives a board frame by frame and checks what the player sees: keys that take colours from
 * submit reports, and letter boxes that drop, flip, punch and erase. Key tests raise the board's
 * events directly, so they need no typed guess, and box tests call the LetterBox methods. Twelve
 * frames make 0.2 s, which lets a test look at an animation midway and again at its end. The
 * closing tests check names, tap targets and sizes on the board, and the contrast of the theme
 * colours.
 */
#include <gtest/gtest.h>

#include <set>

#include "core/BoardWorld.h"
#include "screens/BoardTheme.h"

using namespace Tessory::Managers;

namespace {

using KeyTest = BoardWorld;

TEST_F(KeyTest, KeyNeverFallsBackFromWhatThePlayerLearnt) {
    // A key keeps the strongest state reported: CorrectSpot over IncorrectSpot over NotInWord. A
    // weaker report changes nothing, nor does Base, so only a reset can take a key back.
    const struct {
        std::vector<E_LetterState> reports;
        E_LetterState final;
    } cases[] = {
        {{E_LetterState::CorrectSpot, E_LetterState::IncorrectSpot}, E_LetterState::CorrectSpot},
        {{E_LetterState::CorrectSpot, E_LetterState::NotInWord}, E_LetterState::CorrectSpot},
        {{E_LetterState::IncorrectSpot, E_LetterState::NotInWord}, E_LetterState::IncorrectSpot},
        {{E_LetterState::NotInWord, E_LetterState::IncorrectSpot}, E_LetterState::IncorrectSpot},
        {{E_LetterState::NotInWord, E_LetterState::NotInWord, E_LetterState::CorrectSpot},
         E_LetterState::CorrectSpot},
        {{E_LetterState::IncorrectSpot, E_LetterState::Base}, E_LetterState::IncorrectSpot},
    };
    for (const auto& c : cases) {
        // All cases use the E key, so without a reset the green of the first would stick through
        // the rest.
        BoardManager::OnBoardReset.Raise();
        for (const E_LetterState state : c.reports) {
            BoardManager::OnWordSubmit.Raise(E_KeyCode::E, state);
            Frames(12); // reports come 0.2 s apart, the colour tweens overlap
        }
        // Outlasts the 0.4 s tween of the last report, so the colour below is the final one.
        Seconds(0.5);
        EXPECT_EQ(KeyState('E'), c.final);
        EXPECT_TRUE(SameColor(KeyColor('E'), ColorOf(c.final, KeyOf('E'))));
    }
}

TEST_F(KeyTest, TheColourTweensOverFourTenthsOfASecond) {
    Key& key = KeyOf('A');
    const engine::Color from = key.keyImage->color;
    BoardManager::OnWordSubmit.Raise(E_KeyCode::A, E_LetterState::IncorrectSpot);
    // Halfway through the 24 frames of the tween the colour must be neither the old nor the new
    // one. The 13 frames after that pass the end by one.
    Frames(12);
    EXPECT_FALSE(SameColor(key.keyImage->color, from));
    EXPECT_FALSE(SameColor(key.keyImage->color, key.incorrectSpotColor));
    Frames(13);
    EXPECT_TRUE(SameColor(key.keyImage->color, key.incorrectSpotColor));
}

TEST_F(KeyTest, AReportForAnotherLetterLeavesTheKeyAndAResetIsImmediate) {
    BoardManager::OnWordSubmit.Raise(E_KeyCode::S, E_LetterState::CorrectSpot);
    Seconds(0.5);
    EXPECT_EQ(KeyState('A'), E_LetterState::Base);
    EXPECT_EQ(KeyColor('A'), KeyOf('A').baseColor);

    // Even halfway through a colour change, the reset shows the base colour at once, and
    // the old tween does not land afterwards.
    BoardManager::OnWordSubmit.Raise(E_KeyCode::A, E_LetterState::CorrectSpot);
    // Leaves A at frame 10 of 24 while S has long finished, so the reset meets one running and one
    // completed change.
    Frames(10);
    board->StartLevel();
    EXPECT_EQ(KeyColor('S'), KeyOf('S').baseColor);
    EXPECT_EQ(KeyColor('A'), KeyOf('A').baseColor);
    Seconds(0.5);
    EXPECT_EQ(KeyColor('A'), KeyOf('A').baseColor);
    EXPECT_EQ(KeyState('S'), E_LetterState::Base);

    // A reset forgets green: a new level starts every key from its base again.
    BoardManager::OnWordSubmit.Raise(E_KeyCode::S, E_LetterState::NotInWord);
    // S was green before the reset. NotInWord is weaker and would have been ignored if that green
    // were still remembered.
    Seconds(0.5);
    EXPECT_EQ(KeyState('S'), E_LetterState::NotInWord);
}

TEST_F(KeyTest, EveryKeySendsItsOwnCode) {
    std::vector<E_KeyCode> pressed;
    auto subscription =
        KeyboardManager::OnKeyPressed.Join([&](E_KeyCode p_code) { pressed.push_back(p_code); });
    for (int i = 0; i < LETTER_KEY_COUNT; ++i) {
        Tap("Key" + KeyCodeName(static_cast<E_KeyCode>(i)));
    }
    Tap("KeyBackspace");
    // The loop below reads 27 entries, 26 letters and Backspace, so a wrong count must stop the
    // test first.
    ASSERT_EQ(pressed.size(), 27u);
    for (int i = 0; i <= 26; ++i) {
        EXPECT_EQ(pressed[static_cast<std::size_t>(i)], static_cast<E_KeyCode>(i));
    }
    // Without listeners the manager raises nothing and nothing breaks.
    KeyboardManager::OnKeyPressed.Clear();
    KeyboardManager::Instance()->KeyPressed(E_KeyCode::Q);
}

using LetterBoxTest = BoardWorld;

TEST_F(LetterBoxTest, ATypedLetterDropsFromAboveAtHalfSizeAndSettles) {
    LetterBox& box = Box(0, 0);
    box.SetLetter("K");
    // All four layers get the letter at once, so whichever one a later flip opens already shows
    // it.
    EXPECT_EQ(box.blackLetterLabel->text, "K");
    EXPECT_EQ(box.greenLetterLabel->text, "K");
    EXPECT_EQ(box.grayLetterLabel->text, "K");
    EXPECT_EQ(box.yellowLetterLabel->text, "K");
    // The letter starts 50 units above its resting place at y = 4. Its size is full after 0.1 s,
    // while the fall takes 0.2 s, so the check at frame 6 finds it full size but still above its
    // place.
    EXPECT_EQ(box.blackLetterRectTransform->anchoredPosition, (engine::Vec2{0, 54}));
    EXPECT_FLOAT_EQ(box.blackLetterRectTransform->localScale.x, 0.5f);
    Frames(6);
    EXPECT_FLOAT_EQ(box.blackLetterRectTransform->localScale.x, 1);
    EXPECT_GT(box.blackLetterRectTransform->anchoredPosition.y, 4);
    Frames(6);
    EXPECT_FLOAT_EQ(box.blackLetterRectTransform->anchoredPosition.y, 4);
}

TEST_F(LetterBoxTest, AFlipClosesTheNeutralLayerThenOpensTheResultLayer) {
    LetterBox& box = Box(0, 0);
    box.SetLetter("K");
    Seconds(0.3);
    box.SetLetterState(E_LetterState::IncorrectSpot);
    // The result layer waits hidden and flat, so that it can open from zero height once the
    // neutral layer has closed.
    EXPECT_FALSE(box.yellowGroup->ActiveSelf());
    EXPECT_FLOAT_EQ(box.yellowGroupRectTransform->localScale.y, 0);
    Frames(6);
    EXPECT_TRUE(box.blackGroup->ActiveSelf());
    EXPECT_LT(box.blackGroupRectTransform->localScale.y, 1);
    Frames(6); // 0.2 s: closed, and the result layer starts opening
    EXPECT_FALSE(box.blackGroup->ActiveSelf());
    EXPECT_TRUE(box.yellowGroup->ActiveSelf());
    // ShownState changes when the layers swap at the middle of the flip, not when SetLetterState
    // is called.
    EXPECT_EQ(box.ShownState(), E_LetterState::IncorrectSpot);
    Frames(12);
    EXPECT_FLOAT_EQ(box.yellowGroupRectTransform->localScale.y, 1);

    // A typed letter over a flipped box turns the neutral layer back first.
    box.SetLetter("Q");
    Frames(12);
    EXPECT_TRUE(box.blackGroup->ActiveSelf());
    EXPECT_EQ(box.ShownState(), E_LetterState::Base);

    // No frames run after this call, so the checks below demand that a reset clears the box at
    // once, without a flip.
    box.ResetData();
    EXPECT_FALSE(box.blackLetterObject->ActiveSelf());
    EXPECT_FALSE(box.yellowGroup->ActiveSelf());
    EXPECT_EQ(box.ShownState(), E_LetterState::Base);
}

TEST_F(LetterBoxTest, CorrectSpotTwicePunchesTheGreenLayerInsteadOfFlippingIt) {
    LetterBox& box = Box(0, 0);
    box.SetLetter("K");
    box.SetLetterState(E_LetterState::CorrectSpot);
    Seconds(0.5);
    ASSERT_TRUE(box.greenGroup->ActiveSelf());
    // The box is already green and open. A second flip would squash the height to zero, so the
    // loop follows the width for the punch and requires the height to stay at 1, less a small
    // float tolerance.
    box.SetLetterState(E_LetterState::CorrectSpot);
    EXPECT_FLOAT_EQ(box.greenGroupRectTransform->localScale.y, 1);
    float largest = 0;
    for (int i = 0; i < 40; ++i) {
        Frames(1);
        largest = std::max(largest, box.greenGroupRectTransform->localScale.x);
        EXPECT_GE(box.greenGroupRectTransform->localScale.y, 1.0f - 1e-5f);
    }
    // The peak must pass 1.1 to count as a visible punch, and the width must be back at 1 by the
    // end of the 40 frames.
    EXPECT_GT(largest, 1.1f);
    EXPECT_NEAR(box.greenGroupRectTransform->localScale.x, 1, 1e-5);
    EXPECT_TRUE(box.greenLetterObject->ActiveSelf());
}

TEST_F(LetterBoxTest, ErasingAFlippedBoxHidesItsLetterAndFlipsTheNeutralLayerBack) {
    LetterBox& box = Box(0, 1);
    box.SetLetter("K");
    box.SetLetterState(E_LetterState::NotInWord);
    Seconds(0.5);
    // The letter disappears at once, while the neutral layer needs its flip to return, hence the
    // wait before the second pair of checks.
    box.EraseLetter();
    EXPECT_FALSE(box.blackLetterObject->ActiveSelf());
    Seconds(0.5);
    EXPECT_TRUE(box.blackGroup->ActiveSelf());
    EXPECT_FLOAT_EQ(box.blackGroupRectTransform->localScale.y, 1);
}

using BoardWidgetsTest = BoardWorld;

TEST_F(BoardWidgetsTest, EveryBoxAndKeyIsNamedAndEveryKeyTakesItsOwnTap) {
    for (int r = 0; r < 6; ++r) {
        for (int c = 0; c < 5; ++c) {
            const std::string path = "Row" + std::to_string(r) + "/Box" + std::to_string(c);
            ASSERT_NE(engine::GameObject::FindActive(path), nullptr) << path;
            EXPECT_EQ(engine::GameObject::FindActive(path)->GetComponent<LetterBox>(), board->Box(r, c));
        }
    }
    // A set drops repeats, so 27 names at the end proves that no two keys share one.
    std::set<std::string> names;
    for (int i = 0; i <= 26; ++i) {
        const std::string name = "Key" + KeyCodeName(static_cast<E_KeyCode>(i));
        engine::GameObject& key = Find(name);
        names.insert(name);
        // The key's centre hits the key itself: no key lies over another.
        EXPECT_EQ(engine::EventSystem::Raycast(key.Rect().CanvasRect().Center()), &key) << name;
        EXPECT_EQ(key.GetComponent<Key>()->keyCode, static_cast<E_KeyCode>(i));
    }
    EXPECT_EQ(names.size(), 27u);
    for (const char* button : {"SubmitButton", "HintButton", "SkipButton"}) {
        engine::GameObject& object = Find(button);
        EXPECT_EQ(engine::EventSystem::Raycast(object.Rect().CanvasRect().Center()), &object) << button;
    }
    // Large enough for a thumb on a 1080 wide screen, inside the canvas.
    const engine::Rect q = Find("KeyQ").Rect().CanvasRect();
    // Q and P are the ends of the top letter row, so checking the left edge of one and the right
    // edge of the other keeps that row within the 1080 width.
    const engine::Rect p = Find("KeyP").Rect().CanvasRect();
    EXPECT_GE(q.width, 90);
    EXPECT_GE(q.height, 130);
    EXPECT_GE(q.x, 0);
    EXPECT_LE(p.x + p.width, 1080);
    const engine::Rect box = Find("Row0/Box0").Rect().CanvasRect();
    EXPECT_GE(box.width, 140);
    EXPECT_LE(Find("Row0").Rect().CanvasRect().y + box.height, 1920);
}

TEST(BoardThemeTest, GreenAndAmberStayApartWithoutTheirHues) {
    // Luminance alone must tell the two result colours apart, and every layer's letter
    // must read clearly on its colour.
    EXPECT_GE(BoardTheme::ContrastRatio(BoardTheme::CORRECT_SPOT, BoardTheme::INCORRECT_SPOT), 2.0);
    EXPECT_GE(BoardTheme::ContrastRatio(BoardTheme::CORRECT_SPOT, BoardTheme::NOT_IN_WORD), 2.0);
    EXPECT_GE(BoardTheme::ContrastRatio(BoardTheme::LIGHT_LETTER, BoardTheme::CORRECT_SPOT), 4.0);
    EXPECT_GE(BoardTheme::ContrastRatio(BoardTheme::DARK_LETTER, BoardTheme::INCORRECT_SPOT), 7.0);
    EXPECT_GE(BoardTheme::ContrastRatio(BoardTheme::LIGHT_LETTER, BoardTheme::NOT_IN_WORD), 7.0);
    EXPECT_GE(BoardTheme::ContrastRatio(BoardTheme::LIGHT_LETTER, BoardTheme::KEY_BASE), 3.0);
    // Black on white gives (1 + 0.05) / (0 + 0.05) = 21, the largest ratio there is. This pins the
    // scale that the limits above are measured on.
    EXPECT_NEAR(BoardTheme::ContrastRatio(0x000000, 0xFFFFFF), 21.0, 1e-9);
}

} // namespace
