/*
 * Checks that a timed confetti burst emits for as long as asked and then stops, even if the screen
 * closes or the effect is destroyed meanwhile. The fixture builds the confetti under a fresh
 * content object; the tests trigger the manager, step the engine by frames or seconds, and read
 * the particle system or the count of running tasks. Each trigger runs a timer of its own, which
 * later calls neither extend nor cancel.
 */
#include <gtest/gtest.h>

#include "platform/scene/GameObject.h"
#include "platform/scene/Tasks.h"
#include "platform/ui/ParticleSystem.h"
#include "screens/ParticlesManager.h"
#include "screens/ParticlesManagerBuilder.h"
#include "support/EngineTest.h"

using engine::GameObject;
using engine::ParticleSystem;

namespace {

class ParticlesManagerTest : public fivefold_test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        content = &GameObject::Create("ScreenObject");
        content->Rect().Stretch();
        manager = &ParticlesManagerBuilder::BuildConfetti(*content);
        confetti = content->Child("Confetti")->GetComponent<ParticleSystem>();
        // A fixed seed makes the pieces fall the same way on each run, so the particle counts
        // can't vary by chance.
        confetti->SetSeed(3);
        Frames(1);
    }

    GameObject* content = nullptr;
    ParticlesManager* manager = nullptr;
    ParticleSystem* confetti = nullptr;
};

TEST_F(ParticlesManagerTest, TriggerByTimeEmitsForThatLongThenLetsThePiecesFall) {
    ASSERT_NE(confetti, nullptr);
    EXPECT_FALSE(confetti->IsEmitting());
    manager->TriggerByTime(2);
    EXPECT_TRUE(confetti->IsEmitting());
    // Two seconds are 120 frames: after 119 it still emits, and the 120th stops it.
    Frames(119);
    EXPECT_TRUE(confetti->IsEmitting());
    Frames(1);
    EXPECT_FALSE(confetti->IsEmitting());
    // Pieces already in the air finish their fall, then the effect is over.
    EXPECT_GT(confetti->ParticleCount(), 0u);
    Seconds(4);
    EXPECT_FALSE(confetti->IsAlive());
}

TEST_F(ParticlesManagerTest, EachCallStopsOnItsOwnTime) {
    manager->TriggerByTime(2);
    Seconds(1);
    manager->TriggerByTime(2);
    // The first call's stop ends the emission the second one would have kept going.
    Seconds(1);
    EXPECT_FALSE(confetti->IsEmitting());
}

TEST_F(ParticlesManagerTest, TheStopComesEvenWhenTheScreenClosesMeanwhile) {
    manager->TriggerByTime(2);
    Seconds(0.5);
    content->SetActive(false);
    // Now 2.5 s have passed, so the stop due at 2 s fell while the content was inactive. A timer
    // that paused with the object would leave the confetti emitting on reopening.
    Seconds(2);
    content->SetActive(true);
    Frames(1);
    EXPECT_FALSE(confetti->IsEmitting());
    // What was in the air when the screen closed is gone.
    EXPECT_EQ(confetti->ParticleCount(), 0u);
}

TEST_F(ParticlesManagerTest, NoEffectOrADestroyedOneIsHarmless) {
    ParticlesManager& bare = GameObject::Create("Bare").AddComponent<ParticlesManager>();
    bare.TriggerByTime(1);
    EXPECT_EQ(engine::Tasks::RunningCount(), 0u);
    manager->TriggerByTime(1);
    EXPECT_EQ(engine::Tasks::RunningCount(), 1u);
    // The stop finds the effect gone and ends quietly.
    GameObject::Destroy(confetti->gameObject());
    Seconds(2);
    EXPECT_EQ(engine::Tasks::RunningCount(), 0u);
}

TEST_F(ParticlesManagerTest, ConfettiRainsFromAboveTheContent) {
    const engine::Rect area = content->Rect().CanvasRect();
    const engine::Vec2 pivot = confetti->rectTransform().CanvasPivot();
    EXPECT_FLOAT_EQ(pivot.y, area.y + area.height + 60);
    EXPECT_FLOAT_EQ(pivot.x, area.x + area.width / 2);
    manager->TriggerByTime(2);
    Seconds(1.5);
    // The pivot is 60 above the content's top edge, so pieces centred inside the content have come
    // down into view.
    int inView = 0;
    for (const engine::Particle& p : confetti->Particles()) {
        const engine::Rect r = ParticleSystem::ParticleCanvasRect(p, pivot, {1, 1});
        inView += area.Contains(r.Center()) ? 1 : 0;
    }
    EXPECT_GT(inView, 50);
}

} // namespace
