#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "audio/AudioManagerBuilder.h"
#include "platform/audio/Audio.h"
#include "platform/audio/AudioRecordingBackend.h"
#include "platform/io/LogCapture.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/RectTransform.h"
#include "screens/FlyingItemController.h"
#include "screens/FlyingItemsBuilder.h"
#include "screens/FlyingItemsManager.h"
#include "support/EngineTest.h"

using engine::GameObject;
using engine::Vec3;
using Tessory::Managers::FlyingItemsBuilder;
using Tessory::Managers::FlyingItemsManager;
using Tessory::Utility::FlyingItemController;

namespace {

float Distance(Vec3 a, Vec3 b) {
    return (a - b).Length();
}

// A screen's content with a start point low on the left, a coins counter high on the right,
// and the pool of coins built over them.
class FlyingItemsTest : public fivefold_test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        FlyingItemController::SeedRandom(11);
        root = &GameObject::Create("Content");
        root->Rect().Stretch();
        start = &Point("Start", {-300, -500});
        target = &Point("Target", {300, 800});
        pool = &FlyingItemsBuilder::Build(*root);
        recorder = engine::Audio::UseRecording();
        Tessory::Managers::BuildAudioManager(*root);
        Frames(1);
    }
    void TearDown() override {
        EngineTest::TearDown();
        engine::Audio::SetBackend(nullptr);
    }

    engine::RectTransform& Point(const char* p_name, engine::Vec2 p_position) {
        GameObject& object = GameObject::Create(p_name, root);
        object.Rect().Place({0.5f, 0.5f}, p_position, {100, 100});
        return object.Rect();
    }

    int Flying() const {
        return static_cast<int>(
            std::count_if(pool->flyingItems.begin(), pool->flyingItems.end(),
                          [](const FlyingItemController* p_item) { return p_item->IsFlying(); }));
    }
    FlyingItemController& Item(int p_index) const {
        return *pool->flyingItems.at(static_cast<std::size_t>(p_index));
    }
    Vec3 Position(int p_index) const { return Item(p_index).rectTransform().WorldPosition(); }

    GameObject* root = nullptr;
    engine::RectTransform* start = nullptr;
    engine::RectTransform* target = nullptr;
    FlyingItemsManager* pool = nullptr;
    std::shared_ptr<engine::AudioRecordingBackend> recorder;
};

TEST_F(FlyingItemsTest, ThePoolStartsHidden) {
    ASSERT_EQ(pool->flyingItems.size(), 8u);
    for (const FlyingItemController* item : pool->flyingItems) {
        EXPECT_FALSE(item->gameObject().ActiveSelf());
    }
    EXPECT_EQ(Item(3).gameObject().Name(), "FlyingCoin3");
    // Built off, not switched off on the first frame: no coin shows for a frame.
    const FlyingItemsManager& fresh = FlyingItemsBuilder::Build(*root, 8, "MoreCoins", "MoreCoin");
    for (const FlyingItemController* item : fresh.flyingItems) {
        EXPECT_FALSE(item->gameObject().ActiveSelf());
    }
}

// The result screen closing while its coins fly switches them off with it; their flights
// must end anyway, or the coins wait, frozen, for the screen's next opening.
TEST_F(FlyingItemsTest, ClosingTheScreenMidFlightLeavesNoCoinForItsNextOpening) {
    pool->ShowFlyingItems(5, *start, *target, 0.1f);
    Frames(15); // three coins out, two still to launch
    ASSERT_EQ(Flying(), 3);
    root->SetActive(false);
    Seconds(1);
    root->SetActive(true);
    Frames(1);
    EXPECT_EQ(Flying(), 0);
    for (int i = 0; i < 8; ++i) {
        EXPECT_FALSE(Item(i).gameObject().ActiveSelf()) << "coin " << i;
    }

    const std::size_t landed = recorder->PlayFrames("CollectCoins").size();
    pool->ShowFlyingItems(5, *start, *target, 0.1f);
    Seconds(2);
    EXPECT_EQ(recorder->PlayFrames("CollectCoins").size(), landed + 5) << "the pool flies as new";
    for (int i = 0; i < 8; ++i) {
        EXPECT_FALSE(Item(i).gameObject().ActiveSelf());
    }
}

TEST_F(FlyingItemsTest, TheAmountIsClampedToOneToEight) {
    const struct { int asked, launched; } cases[] = {{-3, 1}, {0, 1}, {1, 1}, {5, 5}, {8, 8}, {20, 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked);
        // No delay: one item a frame, and each flight lasts far longer than eight frames.
        pool->ShowFlyingItems(c.asked, *start, *target, 0);
        Frames(9);
        EXPECT_EQ(Flying(), c.launched);
        // The launched ones are the first of the pool.
        for (int i = 0; i < c.launched; ++i) {
            EXPECT_TRUE(Item(i).IsFlying());
        }
        Seconds(2);
        EXPECT_EQ(Flying(), 0);
    }
}

TEST_F(FlyingItemsTest, ARequestBeyondThePoolLaunchesWhatThePoolHolds) {
    GameObject& other = GameObject::Create("Other", root);
    FlyingItemsManager& small = FlyingItemsBuilder::Build(other, 3, "SmallPool");
    FlyingItemsManager& empty = FlyingItemsBuilder::Build(other, 0, "EmptyPool");
    Frames(1);
    engine::LogCapture log;
    small.ShowFlyingItems(5, *start, *target, 0.1f);
    empty.ShowFlyingItems(5, *start, *target, 0.1f);
    Seconds(0.5);
    int flying = 0;
    for (const FlyingItemController* item : small.flyingItems) {
        flying += item->IsFlying() ? 1 : 0;
    }
    EXPECT_EQ(flying, 3);
    EXPECT_EQ(small.LaunchCount(5), 3);
    EXPECT_EQ(empty.LaunchCount(5), 0);
    EXPECT_TRUE(log.Contains(spdlog::level::warn,
                             "FlyingItemsManager::ShowFlyingItems(): 5 items asked for, the pool holds 3"));
    Seconds(2);
    for (const FlyingItemController* item : small.flyingItems) {
        EXPECT_FALSE(item->gameObject().ActiveSelf());
    }
}

TEST_F(FlyingItemsTest, ACoinFliesOutNearTheStartThenLandsOnTheTargetWithAPop) {
    const Vec3 from = start->WorldPosition();
    pool->ShowFlyingItems(1, *start, *target, 0.1f);
    // Shown at the start at 1.5 times its size.
    EXPECT_TRUE(Item(0).gameObject().ActiveSelf());
    EXPECT_LT(Distance(Position(0), from), 1e-4f);
    EXPECT_FLOAT_EQ(Item(0).rectTransform().localScale.x, 1.5f);

    // The first leg stays within a world unit of the start on each axis.
    std::vector<Vec3> path;
    int arrivalFrame = -1;
    for (int frame = 1; frame <= 60 && arrivalFrame < 0; ++frame) {
        Frames(1);
        if (!Item(0).gameObject().ActiveSelf()) {
            arrivalFrame = frame;
        } else {
            path.push_back(Position(0));
        }
    }
    for (int i = 0; i < 17; ++i) {
        EXPECT_LE(std::abs(path[static_cast<std::size_t>(i)].x - from.x), 1.0001f) << i;
        EXPECT_LE(std::abs(path[static_cast<std::size_t>(i)].y - from.y), 1.0001f) << i;
    }
    // About 0.3 s out and 0.35 s on.
    EXPECT_GE(arrivalFrame, 39);
    EXPECT_LE(arrivalFrame, 41);
    EXPECT_LT(Distance(path.back(), target->WorldPosition()), 0.01f);
    // It shrank back to its size on the way.
    EXPECT_FLOAT_EQ(Item(0).rectTransform().localScale.x, 1.0f);

    // The target pops to 1.2 and back to 1 over 0.2 s.
    Frames(6);
    EXPECT_NEAR(target->localScale.x, 1.2f, 1e-4);
    Frames(6);
    EXPECT_NEAR(target->localScale.x, 1.0f, 1e-4);
}

TEST_F(FlyingItemsTest, CoinsLeaveOneAfterAnotherAndFollowAMovingTarget) {
    const long long first = Frame();
    pool->ShowFlyingItems(5, *start, *target, 0.1f);
    std::vector<int> launchFrames(5, -1);
    std::vector<int> arrivalFrames(5, -1);
    std::vector<Vec3> lastPositions(5);
    std::vector<Vec3> targetAtLastPlacement(5);
    for (int frame = 0; frame <= 120; ++frame) {
        if (frame > 0) {
            // The counter slides right all the time.
            target->anchoredPosition.x += 4;
            Frames(1);
        }
        for (int i = 0; i < 5; ++i) {
            const bool active = Item(i).gameObject().ActiveSelf();
            if (active && launchFrames[static_cast<std::size_t>(i)] < 0) {
                launchFrames[static_cast<std::size_t>(i)] = frame;
            }
            if (active) {
                lastPositions[static_cast<std::size_t>(i)] = Position(i);
                targetAtLastPlacement[static_cast<std::size_t>(i)] = target->WorldPosition();
            } else if (launchFrames[static_cast<std::size_t>(i)] >= 0 &&
                       arrivalFrames[static_cast<std::size_t>(i)] < 0) {
                arrivalFrames[static_cast<std::size_t>(i)] = frame;
            }
        }
    }
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        // 0.1 s apart is six frames at 60 Hz.
        EXPECT_EQ(launchFrames[static_cast<std::size_t>(i)], 6 * i);
        EXPECT_GT(arrivalFrames[static_cast<std::size_t>(i)], 0);
        // Placed on the moving target in its last frame of flight.
        EXPECT_LT(Distance(lastPositions[static_cast<std::size_t>(i)],
                           targetAtLastPlacement[static_cast<std::size_t>(i)]),
                  0.01f);
        EXPECT_GT(lastPositions[static_cast<std::size_t>(i)].x, 3.0f + 6 * i * 0.04f);
    }
    // One collect sound on every arrival.
    std::vector<std::int64_t> arrivals;
    for (int frame : arrivalFrames) {
        arrivals.push_back(first + frame);
    }
    EXPECT_EQ(recorder->PlayFrames("CollectCoins"), arrivals);
}

TEST_F(FlyingItemsTest, ASecondLaunchRescalesButDoesNotRestartAFlight) {
    engine::RectTransform& elsewhere = Point("Elsewhere", {400, -800});
    pool->ShowFlyingItems(1, *start, *target, 0.1f);
    Frames(25); // into the second leg
    const Vec3 before = Position(0);
    pool->ShowFlyingItems(1, elsewhere, *target, 0.1f);
    EXPECT_FLOAT_EQ(Item(0).rectTransform().localScale.x, 1.5f);
    EXPECT_TRUE(Item(0).gameObject().ActiveSelf());
    Frames(1);
    // Still on its first trip, nowhere near the new start.
    EXPECT_LT(Distance(Position(0), before), 1.0f);
    EXPECT_GT(Distance(Position(0), elsewhere.WorldPosition()), 5.0f);
    int arrivals = 0;
    bool wasActive = true;
    for (int i = 0; i < 90; ++i) {
        Frames(1);
        const bool active = Item(0).gameObject().ActiveSelf();
        arrivals += wasActive && !active ? 1 : 0;
        wasActive = active;
    }
    EXPECT_EQ(arrivals, 1);
    EXPECT_FALSE(Item(0).IsFlying());
}

TEST_F(FlyingItemsTest, ATargetDestroyedInFlightKeepsItsLastPoint) {
    pool->ShowFlyingItems(3, *start, *target, 0.1f);
    Frames(25);
    const Vec3 last = target->WorldPosition();
    GameObject::Destroy(target->gameObject());
    target = nullptr;
    Seconds(1.5);
    // The first coin was on its way to the target: it lands where the target was.
    EXPECT_LT(Distance(Position(0), last), 0.01f);
    EXPECT_EQ(Flying(), 0);
    for (int i = 0; i < 8; ++i) {
        EXPECT_FALSE(Item(i).gameObject().ActiveSelf());
    }
}

} // namespace
