#include "PlaySceneTest.h"

#include "platform/io/Settings.h"
#include "platform/scene/RectTransform.h"
#include "screens/ScreenTheme.h"

using namespace fivefold_test;

namespace {

engine::Rect RectOf(const std::string& p_path) {
    engine::GameObject* object = engine::GameObject::FindActive(p_path);
    return object != nullptr ? object->Rect().CanvasRect() : engine::Rect{};
}

// A phone with a notch of 120 canvas units at the top and a home bar of 60 at the bottom:
// the screens' content keeps clear of both, their backgrounds still fill the display.
TEST_F(PlaySceneTest, ScreensKeepClearOfANotchWhileTheirBackgroundsFillTheDisplay) {
    engine::Settings::Override("FIVEFOLD_SAFE_AREA_TOP", "120");
    engine::Settings::Override("FIVEFOLD_SAFE_AREA_BOTTOM", "60");
    StartAt(1); // no interstitial before the level
    world.Seconds(1);
    const engine::Rect coins = RectOf("DashboardScreen/ScreenObject/CoinsGroup");
    EXPECT_LE(coins.y + coins.height, 1920 - 120);
    const engine::Rect background = RectOf("DashboardScreen/ScreenObject/Background");
    EXPECT_LE(background.x, 0);
    EXPECT_LE(background.y, 0);
    EXPECT_GE(background.x + background.width, 1080);
    EXPECT_GE(background.y + background.height, 1920);

    ASSERT_TRUE(world.Tap("LevelButton"));
    world.Seconds(1);
    // The bottom group sits above the home bar and the banner's room.
    const engine::Rect bottom = RectOf("GameScreen/ScreenObject/BottomGroupSlot");
    EXPECT_GE(bottom.y, 60 + Tessory::Managers::ScreenTheme::BANNER_HEIGHT);
    EXPECT_LE(RectOf("GameScreen/ScreenObject/LevelGroup").y + 120, 1920 - 120);
    // The board gives way to the keyboard: drawn smaller, never under it.
    const engine::Rect board = RectOf("GameScreen/ScreenObject/BoardSlot/BoardFit/Board");
    const engine::Rect keyboard = RectOf("GameScreen/ScreenObject/KeyboardSlot/Keyboard");
    EXPECT_GT(board.height, 600);
    EXPECT_GE(board.y, keyboard.y + keyboard.height);
    EXPECT_LE(board.y + board.height, RectOf("GameScreen/ScreenObject/LevelGroup").y);
}

} // namespace
