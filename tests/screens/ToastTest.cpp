/*
 * These tests check the toast message by what is drawn and what a tap hits, reading the UI dump
 * rather than the toast's own fields for most checks. The fixture starts with a pop-up already
 * open, which gives the toast something to be drawn over and something beneath it to receive taps.
 * Timing is followed by advancing the world in steps and looking at the dump between them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/scene/GameObject.h"
#include "platform/scene/Letterbox.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/UiDump.h"
#include "screens/Toast.h"
#include "support/GameWorld.h"

using fivefold_test::GameWorld;
using Tessory::Managers::Toast;

namespace {

// What the player sees of the toast: the texts of the dump's toast entries, in draw order.
std::vector<std::string> ToastTexts() {
    std::vector<std::string> texts;
    const auto dump = engine::UiDump::Build(engine::Letterbox::Fit(1080, 1920, {1080, 1920}));
    // Entries under the toast that carry no text, such as a bare panel, are skipped, so an empty
    // result means no message is showing.
    for (const auto& entry : dump["objects"]) {
        const std::string path = entry["path"];
        if (path.find("Toast/") != std::string::npos && entry.contains("text")) {
            texts.push_back(entry["text"]);
        }
    }
    return texts;
}

// The path of the last object drawn.
std::string LastDrawn() {
    const auto dump = engine::UiDump::Build(engine::Letterbox::Fit(1080, 1920, {1080, 1920}));
    // Gives an empty string when nothing is drawn, as back() on an empty list is not allowed.
    return dump["objects"].empty() ? std::string{} : std::string(dump["objects"].back()["path"]);
}

class ToastTest : public ::testing::Test {
protected:
    GameWorld world;
    void SetUp() override {
        // A first start: the game screen with the tutorial pop-up over it.
        world.Start();
        world.Seconds(0.5);
    }
};

TEST_F(ToastTest, FadesInOverEveryScreenAndIsGoneAfterAboutOneAndAHalfSeconds) {
    EXPECT_TRUE(ToastTexts().empty()) << "nothing shows before the first message";
    Toast::Show("Copied");
    world.Seconds(0.2);
    EXPECT_EQ(ToastTexts(), std::vector<std::string>{"Copied"});
    EXPECT_NE(LastDrawn().find("Toast/"), std::string::npos) << "drawn over the tutorial pop-up";
    EXPECT_TRUE(world.Log().Contains("[Toast] Copied"));

    world.Seconds(1.0);
    EXPECT_EQ(ToastTexts(), std::vector<std::string>{"Copied"}) << "still readable at 1.2 s";
    world.Seconds(0.4);
    EXPECT_TRUE(ToastTexts().empty()) << "gone by 1.6 s";
    EXPECT_EQ(Toast::Instance()->CurrentText(), "");
}

TEST_F(ToastTest, NewestMessageReplacesTheOneOnScreenAndGetsTheWholeTime) {
    Toast::Show("Guess must contain E");
    world.Seconds(1.0);
    Toast::Show("Not in word list");
    world.Frames(1);
    EXPECT_EQ(ToastTexts(), std::vector<std::string>{"Not in word list"}) << "one message at a time";
    // Now about 2.1 s after the first message and 1.1 s after the second. A fade-out still timed
    // from the first would have hidden the text by now.
    world.Seconds(1.1);
    EXPECT_EQ(ToastTexts(), std::vector<std::string>{"Not in word list"})
        << "the first message's fade-out must not cut the second one short";
    world.Seconds(0.5);
    EXPECT_TRUE(ToastTexts().empty());
}

TEST_F(ToastTest, TapsGoThroughToTheScreenBeneath) {
    Toast::Show("Copied");
    world.Seconds(0.2);
    // The message lies over the tutorial's card: a tap there reaches the card, not the toast.
    const engine::GameObject* panel = world.Find("Toast/Panel");
    ASSERT_NE(panel, nullptr);
    // Aims at the centre of the panel, where the toast would be hit if it took part in raycasts.
    const engine::GameObject* hit = engine::EventSystem::Raycast(panel->Rect().CanvasRect().Center());
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->Path().find("Toast"), std::string::npos) << hit->Path();
}

} // namespace
