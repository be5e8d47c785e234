/*
 * Tests the container that keeps the screens clear of a notch and a home bar. Each test sets the
 * screen size and a safe area, or settings that simulate one, and only then builds the container,
 * which turns the safe area into anchors as it wakes. Anchors are fractions of the screen, while
 * the static size functions return edge positions in canvas units, measured from the bottom left.
 */
#include <gtest/gtest.h>

#include "platform/io/LogCapture.h"
#include "platform/io/Settings.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/RectTransform.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/Screen.h"
#include "screens/NotchSafeArea.h"
#include "screens/NotchSafeAreaBuilder.h"
#include "support/EngineTest.h"

using engine::GameObject;
using engine::Screen;
using Tessory::Utility::BuildNotchSafeArea;
using Tessory::Utility::NotchSafeArea;

namespace {

class NotchSafeAreaTest : public fivefold_test::EngineTest {
protected:
    void TearDown() override {
        EngineTest::TearDown();
        // Screen size, settings and the iOS flag are shared by the whole process, so they are put
        // back to keep one test from changing the next.
        Screen::SetSize(1080, 1920);
        engine::Settings::Reset();
        NotchSafeArea::isIosDevice = false;
    }

    // The master canvas and its safe-area container, awake after one frame.
    NotchSafeArea& Build() {
        GameObject& canvas = GameObject::Create("MasterCanvas");
        canvas.AddComponent<engine::CanvasScaler>();
        NotchSafeArea& safeArea = BuildNotchSafeArea(canvas);
        // The container measures the screen during this frame, so the screen, settings and iOS
        // flag must be set before Build is called.
        Frames(1);
        return safeArea;
    }
};

TEST_F(NotchSafeAreaTest, ANotchMovesTheContainerEdgesInside) {
    // A 1080 x 2340 phone: 132 px of notch on top, 102 px of home bar below.
    Screen::SetSize(1080, 2340);
    // The rectangle is in pixels with y counted from the bottom: it starts at 102 and is 2106
    // high, so its top edge lies at 2208.
    Screen::safeArea = {0, 102, 1080, 2340 - 102 - 132};
    NotchSafeArea& safeArea = Build();
    EXPECT_EQ(NotchSafeArea::Instance(), &safeArea);
    const engine::RectTransform& rect = safeArea.rectTransform();
    EXPECT_FLOAT_EQ(rect.anchorMin.x, 0);
    EXPECT_FLOAT_EQ(rect.anchorMin.y, 102.0f / 2340);
    EXPECT_FLOAT_EQ(rect.anchorMax.x, 1);
    EXPECT_FLOAT_EQ(rect.anchorMax.y, (2340.0f - 132) / 2340);
    // In canvas units of the 1080 x 1920 reference.
    EXPECT_FLOAT_EQ(NotchSafeArea::BottomSize(), 102.0f / 2340 * 1920);
    // The top size is the height of the safe area's upper edge, not the thickness of the notch:
    // 2208 / 2340 of 1920 units, about 1811.7.
    EXPECT_FLOAT_EQ(NotchSafeArea::TopSize(), (2340.0f - 132) / 2340 * 1920);
    EXPECT_FLOAT_EQ(NotchSafeArea::LeftSize(), 0);
    EXPECT_FLOAT_EQ(NotchSafeArea::RightSize(), 1080);
}

TEST_F(NotchSafeAreaTest, OnIosTheContainerReachesTwentyPixelsAboveTheSafeArea) {
    NotchSafeArea::isIosDevice = true;
    Screen::SetSize(1170, 2532);
    Screen::safeArea = {0, 102, 1170, 2532 - 102 - 141};
    const engine::RectTransform& rect = Build().rectTransform();
    EXPECT_FLOAT_EQ(rect.anchorMin.y, 102.0f / 2532);
    // The safe area ends at 2391 px, and the extra 20 px lift the container's top to 2411. The
    // bottom edge gets no such allowance.
    EXPECT_FLOAT_EQ(rect.anchorMax.y, (2532.0f - 141 + 20) / 2532);
    EXPECT_FLOAT_EQ(rect.anchorMax.x, 1);
}

TEST_F(NotchSafeAreaTest, AFullHeightSafeAreaLeavesTheContainerAlone) {
    // Narrower than the screen (rounded corners at the sides only), but full height.
    Screen::SetSize(1080, 1920);
    Screen::safeArea = {40, 0, 1000, 1920};
    NotchSafeArea& safeArea = Build();
    const engine::RectTransform& rect = safeArea.rectTransform();
    // Only the height decides whether anything is applied, so the 40 px side insets alone leave
    // the anchors fully stretched.
    EXPECT_EQ(rect.anchorMin, (engine::Vec2{0, 0}));
    EXPECT_EQ(rect.anchorMax, (engine::Vec2{1, 1}));
    // Nothing was applied, so a later check still sees a change and applies it.
    Screen::safeArea = {40, 50, 1000, 1800};
    safeArea.CheckDeviceSafeArea();
    EXPECT_FLOAT_EQ(rect.anchorMin.x, 40.0f / 1080);
    EXPECT_FLOAT_EQ(rect.anchorMin.y, 50.0f / 1920);
}

TEST_F(NotchSafeAreaTest, SettingsSimulateANotchInCanvasUnits) {
    // A 540 x 960 desktop window: half the reference resolution.
    Screen::SetSize(540, 960);
    // The values are text in canvas units, so on this window they are halved into pixels: 132
    // becomes 66 and 60 becomes 30, leaving 864 of 960 px.
    engine::Settings::Override(NotchSafeArea::SAFE_AREA_TOP_SETTING, "132");
    engine::Settings::Override(NotchSafeArea::SAFE_AREA_BOTTOM_SETTING, "60");
    NotchSafeArea& safeArea = Build();
    EXPECT_FLOAT_EQ(safeArea.GetDeviceSafeArea().y, 30);
    EXPECT_FLOAT_EQ(safeArea.GetDeviceSafeArea().height, 960 - 66 - 30);
    EXPECT_FLOAT_EQ(NotchSafeArea::TopSize(), 1920 - 132);
    EXPECT_FLOAT_EQ(NotchSafeArea::BottomSize(), 60);
    EXPECT_FLOAT_EQ(NotchSafeArea::LeftSize(), 0);
    EXPECT_FLOAT_EQ(NotchSafeArea::RightSize(), 1080);
}

TEST_F(NotchSafeAreaTest, SimulatedNotchOnATallWindowCountsInTheTallCanvas) {
    // 19.5:9: the canvas is 1080 x 2340 units on 450 x 975 pixels.
    engine::CanvasScaler::FollowOutput(450, 975);
    engine::Settings::Override(NotchSafeArea::SAFE_AREA_TOP_SETTING, "132");
    engine::Settings::Override(NotchSafeArea::SAFE_AREA_BOTTOM_SETTING, "60");
    NotchSafeArea& safeArea = Build();
    // Pixels per canvas unit, about 0.417, so the 60 units at the bottom are 25 px and both insets
    // together are 80 px.
    constexpr float pixels = 450.0f / 1080;
    EXPECT_FLOAT_EQ(safeArea.GetDeviceSafeArea().y, 60 * pixels);
    EXPECT_FLOAT_EQ(safeArea.GetDeviceSafeArea().height, 975 - (132 + 60) * pixels);
    EXPECT_NEAR(NotchSafeArea::TopSize(), 2340 - 132, 0.01);
    EXPECT_NEAR(NotchSafeArea::BottomSize(), 60, 0.01);
    // The container leaves exactly the notch and the home bar out of the canvas.
    safeArea.gameObject().Parent()->Rect().Stretch();
    const engine::Rect inside = safeArea.rectTransform().CanvasRect();
    EXPECT_NEAR(inside.y, 60, 0.01);
    EXPECT_NEAR(inside.y + inside.height, 2340 - 132, 0.01);
}

TEST_F(NotchSafeAreaTest, BadSimulationSettingsAreLoggedAndIgnored) {
    // Capturing starts before Build because the settings are read, and the errors logged, while
    // the container wakes.
    engine::LogCapture log;
    engine::Settings::Override(NotchSafeArea::SAFE_AREA_TOP_SETTING, "-40");
    engine::Settings::Override(NotchSafeArea::SAFE_AREA_BOTTOM_SETTING, "lots");
    NotchSafeArea& safeArea = Build();
    EXPECT_EQ(safeArea.rectTransform().anchorMax, (engine::Vec2{1, 1}));
    EXPECT_EQ(safeArea.rectTransform().anchorMin, (engine::Vec2{0, 0}));
    EXPECT_TRUE(log.Contains(
        spdlog::level::err,
        "NotchSafeArea: FIVEFOLD_SAFE_AREA_TOP must be a number of canvas units, 0 or more; ignored"));
    // At least one error for each of the two bad settings; reading them again may add more.
    EXPECT_GE(log.CountLevel(spdlog::level::err), 2u);

    // Insets larger than the screen leave an empty safe area, never a negative one.
    engine::Settings::Override(NotchSafeArea::SAFE_AREA_TOP_SETTING, "5000");
    EXPECT_FLOAT_EQ(safeArea.GetDeviceSafeArea().height, 0);
}

TEST_F(NotchSafeAreaTest, WithoutAnInstanceTheWholeCanvasIsSafe) {
    ASSERT_EQ(NotchSafeArea::Instance(), nullptr);
    EXPECT_FLOAT_EQ(NotchSafeArea::BottomSize(), 0);
    EXPECT_FLOAT_EQ(NotchSafeArea::LeftSize(), 0);
    EXPECT_FLOAT_EQ(NotchSafeArea::TopSize(), 1920);
    EXPECT_FLOAT_EQ(NotchSafeArea::RightSize(), 1080);
    GameObject& canvas = GameObject::Create("MasterCanvas");
    BuildNotchSafeArea(canvas);
    Frames(1);
    EXPECT_NE(NotchSafeArea::Instance(), nullptr);
    GameObject::Destroy(canvas);
    // No frame runs after the destruction, so the instance must be cleared at once and not on the
    // next update.
    EXPECT_EQ(NotchSafeArea::Instance(), nullptr);
}

} // namespace
