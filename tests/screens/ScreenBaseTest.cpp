/*
 * Checks how a screen fades in and out, when its content is switched on and off, and when it takes
 * taps. Most tests ask the screens manager to open or close a probe screen, then compare opacity,
 * open state and the object hit by a raycast at chosen frames. A fade lasts 0.4 s, 24 frames, and
 * its first change shows on the frame after the request.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ScreensFixture.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/GraphicRaycaster.h"

using namespace Tessory::Managers;
using fivefold_test::ProbeScreen;
using fivefold_test::ScreensTest;

namespace {

constexpr engine::Vec2 CENTRE{540, 960};

float OutQuad(float p_t) {
    return 1 - (1 - p_t) * (1 - p_t);
}

// What one frame of a fade looks like, counted in 60 Hz frames from the request.
struct FadeFrame {
    // Counted from the request, not from the entry before, so a list has to be in ascending order.
    int frame;
    float alpha;
    bool isOpen;
    bool contentOn;
    bool takesTaps;
};

class ScreenFadeTest : public ScreensTest {
protected:
    // Runs just the difference between one entry and the next: entries 1, 12 and 23 run 1, 11 and
    // 11 frames. An entry for frame 0 runs nothing and checks the state left by the request
    // itself. The frame number is traced, so a failure names the entry it came from.
    void ExpectFrames(ProbeScreen& p_screen, const std::vector<FadeFrame>& p_frames) {
        int at = 0;
        for (const FadeFrame& f : p_frames) {
            Frames(f.frame - at);
            at = f.frame;
            SCOPED_TRACE(::testing::Message() << "frame " << f.frame);
            EXPECT_NEAR(p_screen.Group().alpha, f.alpha, 1e-4);
            EXPECT_EQ(p_screen.IsScreenOpen(), f.isOpen);
            EXPECT_EQ(p_screen.screenObject->ActiveSelf(), f.contentOn);
            EXPECT_EQ(p_screen.gameObject().GetComponent<engine::Canvas>()->enabled, f.contentOn);
            EXPECT_EQ(p_screen.gameObject().GetComponent<engine::GraphicRaycaster>()->enabled, f.contentOn);
            // Where no taps are expected, hitting nothing and hitting some other object both pass;
            // it must just not be this screen's own target.
            EXPECT_EQ(engine::EventSystem::Raycast(CENTRE) == p_screen.screenObject->Child("Tap"),
                      f.takesTaps);
        }
    }
};

TEST_F(ScreenFadeTest, EveryScreenStartsSwitchedOff) {
    for (const E_ScreenName name : NAMES) {
        const ProbeScreen& screen = Screen(name);
        SCOPED_TRACE(NameOf(name));
        EXPECT_FALSE(screen.IsScreenOpen());
        EXPECT_FALSE(screen.screenObject->ActiveSelf());
        // The root object stays active while the screen is closed; what is switched off is the
        // content, the canvas and the raycaster.
        EXPECT_TRUE(screen.gameObject().ActiveSelf());
        EXPECT_FALSE(screen.gameObject().GetComponent<engine::Canvas>()->enabled);
        EXPECT_FALSE(screen.gameObject().GetComponent<engine::GraphicRaycaster>()->enabled);
    }
    EXPECT_EQ(engine::EventSystem::Raycast(CENTRE), nullptr);
}

TEST_F(ScreenFadeTest, OpeningFadesInOverFourTenthsOfASecondAndIgnoresTapsUntilTheEnd) {
    ProbeScreen& dashboard = Screen(E_ScreenName::Dashboard);
    Manager().ShowScreen(E_ScreenName::Dashboard);
    ExpectFrames(dashboard, {
                                {0, 0, false, false, false},
                                {1, OutQuad(1 / 24.0f), true, true, false},
                                {12, 0.75f, true, true, false},
                                {23, OutQuad(23 / 24.0f), true, true, false},
                                {24, 1, true, true, true},
                                {60, 1, true, true, true},
                            });
    // The opening work ran once for the whole fade, not once a frame.
    EXPECT_EQ(dashboard.openingWork, 1);
}

TEST_F(ScreenFadeTest, ClosingFadesOutOverFourTenthsOfASecondAndSwitchesOffAtTheEnd) {
    ProbeScreen& dashboard = Screen(E_ScreenName::Dashboard);
    Manager().ShowScreen(E_ScreenName::Dashboard);
    Seconds(1);
    Manager().CloseCurrentScreen();
    // Unlike a fade in, a fade out keeps taking taps down to its last visible frame. Content,
    // canvas and raycaster go off together at frame 24, when the opacity reaches 0.
    ExpectFrames(dashboard, {
                                {0, 1, true, true, true},
                                {1, 1 - OutQuad(1 / 24.0f), true, true, true},
                                {12, 0.25f, true, true, true},
                                {23, 1 - OutQuad(23 / 24.0f), true, true, true},
                                {24, 0, false, false, false},
                            });
}

TEST_F(ScreenFadeTest, FadeRequestedInsideAFrameStartsOnTheNextOne) {
    struct Opener : engine::Component {
        void Update() override {
            // The flag keeps the request to a single frame; this component goes on updating for
            // the rest of the test.
            if (!done) {
                ScreensManager::Instance()->ShowScreen(E_ScreenName::Game);
                done = true;
            }
        }
        bool done = false;
    };
    engine::GameObject::Create("Opener").AddComponent<Opener>();
    ProbeScreen& game = Screen(E_ScreenName::Game);
    Frames(1); // wakes and runs the opener
    EXPECT_FALSE(game.IsScreenOpen());
    EXPECT_FLOAT_EQ(game.Group().alpha, 0);
    ExpectFrames(game, {{1, OutQuad(1 / 24.0f), true, true, false}, {24, 1, true, true, true}});
}

TEST_F(ScreenFadeTest, PopUpBackdropFollowsTheScreenAndTakesTapsMeantForTheScreenBeneath) {
    ProbeScreen& tutorial = Screen(E_ScreenName::Tutorial);
    ASSERT_NE(tutorial.darkUnderlayGameObject, nullptr);
    EXPECT_EQ(tutorial.DarkUnderlayImage(), tutorial.darkUnderlayGameObject->GetComponent<engine::Image>());
    EXPECT_EQ(Screen(E_ScreenName::Game).darkUnderlayGameObject, nullptr);
    EXPECT_FALSE(tutorial.darkUnderlayGameObject->ActiveSelf());

    Manager().ShowScreen(E_ScreenName::Game);
    Seconds(1);
    // The game screen has nothing to hit in this corner, so a later hit here can be put down to
    // the pop-up's backdrop.
    EXPECT_EQ(engine::EventSystem::Raycast({100, 100}), nullptr);
    Manager().ShowScreen(E_ScreenName::Tutorial);
    Seconds(1);
    EXPECT_TRUE(tutorial.darkUnderlayGameObject->ActiveSelf());
    EXPECT_EQ(engine::EventSystem::Raycast({100, 100}), tutorial.darkUnderlayGameObject);
    EXPECT_EQ(engine::EventSystem::Raycast(CENTRE), tutorial.screenObject->Child("Tap"));

    Manager().CloseCurrentScreen();
    Seconds(1);
    EXPECT_FALSE(tutorial.darkUnderlayGameObject->ActiveSelf());
    EXPECT_EQ(engine::EventSystem::Raycast(CENTRE), Screen(E_ScreenName::Game).screenObject->Child("Tap"));
}

TEST_F(ScreenFadeTest, BlockedScreenTakesNoTapsUntilItsNextFadeIn) {
    ProbeScreen& game = Screen(E_ScreenName::Game);
    engine::GameObject* tap = game.screenObject->Child("Tap");
    Manager().ShowScreen(E_ScreenName::Game);
    Seconds(1);

    game.BlockScreenInteraction(true);
    EXPECT_EQ(engine::EventSystem::Raycast(CENTRE), nullptr);
    Manager().ShowScreen(E_ScreenName::Game); // already open: no fade, so still blocked
    Seconds(1);
    EXPECT_EQ(engine::EventSystem::Raycast(CENTRE), nullptr);

    game.BlockScreenInteraction(false);
    EXPECT_EQ(engine::EventSystem::Raycast(CENTRE), tap);

    // Closed while still blocked and never unblocked by hand, so the taps that work after the
    // reopening prove that the fade in lifts the block.
    game.BlockScreenInteraction(true);
    Manager().CloseAllScreens();
    Seconds(1);
    Manager().ShowScreen(E_ScreenName::Game);
    Seconds(1);
    EXPECT_EQ(engine::EventSystem::Raycast(CENTRE), tap);
}

TEST_F(ScreensTest, ScreenWithoutItsPartsLogsAndStillSwitchesItsContent) {
    auto& bare = engine::GameObject::Create("BareScreen");
    auto& content = engine::GameObject::Create("ScreenObject", &bare);
    auto& screen = bare.AddComponent<ProbeScreen>();
    screen.screenObject = &content;
    Frames(1);
    EXPECT_FALSE(content.ActiveSelf());

    // No frame runs between the call and the checks, so without its parts the screen has to switch
    // its content at once instead of fading. Blocking it in that state must not stop the close
    // that follows.
    screen.ShowScreen(true);
    EXPECT_TRUE(screen.IsScreenOpen());
    EXPECT_TRUE(content.ActiveSelf());
    screen.BlockScreenInteraction(true);
    screen.ShowScreen(false);
    EXPECT_FALSE(content.ActiveSelf());
}

} // namespace
