/*
 * Presses the O and P debug keys in the play scene and checks which screens are queued and open
 * afterwards. The fixture builds the scene, closes its own screens and puts in two plain ones with
 * the game screen shown. The tests then report keys, let frames or seconds pass and compare the
 * screen queue, written out as text.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/DebugManager.h"
#include "app/Scenes.h"
#include "platform/loop/Input.h"
#include "platform/scene/GameObject.h"
#include "screens/ScreenBase.h"
#include "screens/ScreenBuilder.h"
#include "screens/ScreensManager.h"
#include "support/EngineTest.h"
#include "support/ScratchFolder.h"

using namespace engine;
using namespace Tessory::Managers;

namespace {

// The play scene's managers with a dashboard and a game screen, the game screen open.
class DebugKeysTest : public fivefold_test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        BuildGameScene();
        Frames(1);
        ASSERT_NE(ScreensManager::Instance(), nullptr);
        _screens = ScreensManager::Instance();
        // The scene opened its own first screens; these tests bring two plain ones.
        _screens->CloseAllScreens();
        _screens->dashboardScreen = &ScreenBuilder::Create<ScreenBase>(
            "DashboardScreen", {E_ScreenName::Dashboard, E_ScreenType::Full, 0, {}});
        _screens->gameScreen =
            &ScreenBuilder::Create<ScreenBase>("GameScreen", {E_ScreenName::Game, E_ScreenType::Full, 1, {}});
        Frames(1);
        _screens->ShowScreen(E_ScreenName::Game);
        Seconds(1);
    }

    // Reports all keys before running one frame, so they count as pressed together. The order of
    // the list is not the order of handling; keys that must follow one another need separate
    // calls.
    static void Press(std::initializer_list<KeyCode> p_keys) {
        for (const KeyCode key : p_keys) {
            Input::ReportKeyDown(key);
        }
        Frames(1);
    }

    // Lists the queue from the bottom up, with a blank after each entry, as in "GameScreen(closed)
    // DashboardScreen(open) ". An empty queue gives an empty string.
    std::string State() const {
        std::string out;
        for (const ScreenBase* s : _screens->_queuedScreensList) {
            out += s->gameObject().Name() + (s->IsScreenOpen() ? "(open) " : "(closed) ");
        }
        return out;
    }

    fivefold_test::ScratchFolder _data{true};
    ScreensManager* _screens = nullptr;
};

TEST_F(DebugKeysTest, KeyOOpensTheDashboardOnTop) {
    Press({KeyCode::O});
    EXPECT_EQ(_screens->CurrentScreen(), _screens->dashboardScreen);
    Seconds(1); // the press counted in its own frame only: the dashboard is queued once
    EXPECT_EQ(State(), "GameScreen(closed) DashboardScreen(open) ");
}

TEST_F(DebugKeysTest, KeyPClosesTheTopScreen) {
    Press({KeyCode::O});
    Seconds(1);
    Press({KeyCode::P});
    Seconds(1);
    EXPECT_EQ(State(), "GameScreen(open) ");
    // The second press closes the last screen: the queue may become empty, and no screen is
    // protected from the key.
    Press({KeyCode::P});
    Seconds(1);
    EXPECT_EQ(State(), "");
    EXPECT_FALSE(_screens->gameScreen->IsScreenOpen());
}

TEST_F(DebugKeysTest, OAndPInOneFrameOpenTheDashboardAndCloseItAgain) {
    // P is listed first, yet O must take effect first. The other way round, P would close the game
    // screen and the dashboard would stay open.
    Press({KeyCode::P, KeyCode::O});
    Seconds(1);
    EXPECT_EQ(State(), "GameScreen(open) ");
    EXPECT_FALSE(_screens->dashboardScreen->IsScreenOpen());
    EXPECT_EQ(_screens->CurrentScreen(), _screens->gameScreen);
}

TEST_F(DebugKeysTest, KeysDoNothingWithoutAScreenManagerOrDashboard) {
    // With no dashboard to open, O must leave the queue as it is.
    _screens->dashboardScreen = nullptr;
    Press({KeyCode::O});
    EXPECT_EQ(State(), "GameScreen(open) ");

    GameObject::Destroy(_screens->gameObject());
    Frames(1);
    ASSERT_EQ(ScreensManager::Instance(), nullptr);
    Press({KeyCode::O, KeyCode::P});
    // The debug manager still being there after both keys shows that handling them without a
    // screens manager did no harm to it.
    EXPECT_NE(GameObject::FindActive("Managers/DebugManager"), nullptr);
}

} // namespace
