#include "PlaySceneTest.h"

#include <map>

#include "platform/io/Paths.h"
#include "platform/render/DrawList.h"
#include "platform/render/OffscreenTarget.h"
#include "platform/render/UiRenderer.h"
#include "platform/scene/RectTransform.h"
#include "platform/sdk/HouseAdsBanner.h"
#include "platform/ui/CanvasScaler.h"

using namespace fivefold_test;
using engine::Rect;

namespace {

// A window of each phone shape; the canvas is 1080 units wide and as tall as the shape.
struct Shape {
    const char* name;
    int width, height;
    float canvasHeight;
};
const Shape SHAPES[] = {
    {"9:16", 540, 960, 1920},
    {"19.5:9", 450, 975, 2340},
    {"21:9", 450, 1050, 2520},
};

// Where an object sits, measured from the canvas edge it belongs to.
struct Edges {
    float top = -1;    // its top edge below the canvas top
    float bottom = -1; // its bottom edge above the canvas bottom
    float left = -1;
    float width = -1;
    float height = -1;
};

Edges EdgesOf(const GameWorld& p_world, std::string_view p_root, std::string_view p_name) {
    engine::GameObject* object = p_world.FindIn(p_root, p_name);
    if (object == nullptr) {
        ADD_FAILURE() << "no " << p_name << " in " << p_root;
        return {};
    }
    const Rect rect = object->Rect().CanvasRect();
    const float canvas = engine::RectTransform::s_rootRect.height;
    return {canvas - (rect.y + rect.height), rect.y, rect.x, rect.width, rect.height};
}

// Every measured object of the dashboard, the game screen and the result screen, played
// as a player would on a window of that shape.
std::map<std::string, Edges> Measure(const Shape& p_shape) {
    GameWorld world;
    world.SetOutputSize(p_shape.width, p_shape.height);
    EXPECT_FLOAT_EQ(engine::RectTransform::s_rootRect.height, p_shape.canvasHeight);
    StartAt(world, 2);
    world.Seconds(1);
    std::map<std::string, Edges> at;
    at["dashboard coins"] = EdgesOf(world, "DashboardScreen", "CoinsGroup");
    at["dashboard logo"] = EdgesOf(world, "DashboardScreen", "Logo");
    at["dashboard play"] = EdgesOf(world, "DashboardScreen", "LevelButton");

    EXPECT_TRUE(world.Tap("LevelButton"));
    world.Seconds(0.6);
    world.WatchAd();
    world.Seconds(2);
    at["game level"] = EdgesOf(world, "GameScreen", "LevelGroup");
    at["game coins"] = EdgesOf(world, "GameScreen", "CoinsGroup");
    at["game board"] = EdgesOf(world, "GameScreen", "Board");
    at["game keyboard"] = EdgesOf(world, "GameScreen", "Keyboard");
    at["game buttons"] = EdgesOf(world, "GameScreen", "BottomGroup");

    world.Type(Tessory::Managers::BoardManager::Instance()->LevelWord());
    EXPECT_TRUE(world.Tap("SubmitButton"));
    world.Seconds(5);
    EXPECT_EQ(world.OpenScreens().back(), "ResultScreen");
    at["result coins"] = EdgesOf(world, "ResultScreen", "CoinsGroup");
    at["result title"] = EdgesOf(world, "ResultScreen", "LevelCompletedGroup");
    at["result level button"] = EdgesOf(world, "ResultScreen", "LevelButton");
    at["result ad offer"] = EdgesOf(world, "ResultScreen", "ClaimAdGroup");
    at["banner"] = EdgesOf(world, engine::HouseAdsBanner::VIEW_NAME, "Banner");
    return at;
}

TEST(ScreenLayoutTest, CoinsCounterHasOneSizeAndPlaceOnEveryScreen) {
    for (const Shape& shape : {SHAPES[0], SHAPES[2]}) {
        SCOPED_TRACE(shape.name);
        const std::map<std::string, Edges> at = Measure(shape);
        const Edges dashboard = at.at("dashboard coins");
        for (const char* other : {"game coins", "result coins"}) {
            const Edges edges = at.at(other);
            EXPECT_FLOAT_EQ(edges.top, dashboard.top) << other;
            EXPECT_FLOAT_EQ(edges.left, dashboard.left) << other;
            EXPECT_FLOAT_EQ(edges.width, dashboard.width) << other;
            EXPECT_FLOAT_EQ(edges.height, dashboard.height) << other;
        }
    }
}

TEST(ScreenLayoutTest, HeadersStayAtTheTopAndBottomRowsAtTheBottomOfEveryPhoneShape) {
    // The reference layout: the 9:16 canvas, in a world of its own.
    const std::map<std::string, Edges> reference = Measure(SHAPES[0]);
    for (const Shape& shape : {SHAPES[1], SHAPES[2]}) {
        SCOPED_TRACE(shape.name);
        const std::map<std::string, Edges> at = Measure(shape);
        for (const char* top : {"dashboard coins", "dashboard logo", "game level", "game coins",
                                "result coins", "result title"}) {
            EXPECT_FLOAT_EQ(at.at(top).top, reference.at(top).top) << top;
        }
        for (const char* bottom : {"game keyboard", "game buttons", "banner", "result ad offer"}) {
            EXPECT_FLOAT_EQ(at.at(bottom).bottom, reference.at(bottom).bottom) << bottom;
        }
        // Nothing is stretched sideways: the canvas keeps its width.
        for (const auto& [name, edges] : at) {
            EXPECT_FLOAT_EQ(edges.width, reference.at(name).width) << name;
            EXPECT_FLOAT_EQ(edges.left, reference.at(name).left) << name;
        }
        // What is in the middle uses the room it gains: the board sits between the header
        // and the keyboard, the dashboard's level card is below the name, and the result
        // column spreads.
        const Edges board = at.at("game board");
        EXPECT_GT(board.top, at.at("game level").top + at.at("game level").height);
        EXPECT_GT(board.bottom, at.at("game keyboard").bottom + at.at("game keyboard").height);
        EXPECT_GT(at.at("dashboard play").top, reference.at("dashboard play").top);
        EXPECT_GT(at.at("dashboard play").bottom, reference.at("dashboard play").bottom);
        EXPECT_GT(at.at("result level button").top, reference.at("result level button").top);
    }
}

} // namespace

TEST(ScreenLayoutTest, NotAWordCaptionKeepsClearOfItsButtonsEdges) {
    GameWorld world;
    StartAt(world, 2);
    world.Seconds(1);
    ASSERT_TRUE(world.Tap("LevelButton"));
    world.Seconds(0.6);
    world.WatchAd();
    world.Seconds(1);
    world.Type("QXZQJ");
    world.Seconds(1);
    engine::GameObject* button = world.Find("NotAWordButton");
    ASSERT_NE(button, nullptr) << "a full row that is no word shows this button instead of the submit button";

    // One pixel a canvas unit.
    engine::OffscreenTarget target(1080, 1920);
    engine::UiRenderer renderer(target, engine::Paths::StreamingAssetsPath());
    renderer.Draw(engine::DrawList::Build(), 1080, 1920);
    const Rect rect = button->Rect().CanvasRect();
    const auto isCaption = [](engine::Color p_pixel) {
        return p_pixel.r > 0.8f && p_pixel.g > 0.8f && p_pixel.b > 0.8f;
    };
    // Columns of caption pixels, from the button's left edge.
    int first = -1;
    int last = -1;
    for (int x = 0; x < static_cast<int>(rect.width); ++x) {
        for (int y = 0; y < static_cast<int>(rect.height); ++y) {
            const int px = static_cast<int>(rect.x) + x;
            const int py = 1920 - static_cast<int>(rect.y + rect.height) + y;
            if (isCaption(target.Pixel(px, py))) {
                first = first < 0 ? x : first;
                last = x;
                break;
            }
        }
    }
    ASSERT_GE(first, 0) << "the caption is drawn";
    const int margin = static_cast<int>(0.05f * rect.width);
    EXPECT_GE(first, margin) << "left";
    EXPECT_LE(last, static_cast<int>(rect.width) - margin) << "right";
}
