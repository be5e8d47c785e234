/*
 * Checks how eases, keyed curves and tweens turn elapsed time into values. The ease and curve
 * tests call Evaluate directly; the others start a tween on the fixture's rect, step the clock
 * with Frames or Seconds and read the property back. Their expected values rest on 60 frames to
 * the second, so a 0.4 s tween is due on frame 24. Callbacks write to locals by reference, which
 * holds because the frames are stepped inside the same test body.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/scene/AnimationCurve.h"
#include "platform/scene/Ease.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Tween.h"
#include "support/EngineTest.h"

using namespace engine;

namespace {
class TweenTest : public fivefold_test::EngineTest {
protected:
    void SetUp() override {
        // The base fixture goes first, so that the object is created in the engine it sets up.
        EngineTest::SetUp();
        object = &GameObject::Create("Box");
        _rect = &object->Rect();
    }
    // Pointers rather than references, because the object exists only once SetUp has run. The
    // fixture does not delete it.
    GameObject* object = nullptr;
    RectTransform* _rect = nullptr;
    RectTransform& Rect() { return *_rect; }
};
} // namespace

TEST(EaseTest, CurvesHitTheirEndsAndKnownSamples) {
    for (Ease e : {Ease::Linear, Ease::InQuad, Ease::OutQuad, Ease::InOutQuad, Ease::InBack, Ease::OutBack,
                   Ease::OutBounce, Ease::InExpo, Ease::OutExpo}) {
        // The start is looser than the end: the usual InExpo formula gives 2^-10, about 0.00098,
        // at 0, which 1e-3 still admits. The end must be practically exact, or a finished tween
        // would rest beside its target.
        EXPECT_NEAR(Evaluate(e, 0), 0, 1e-3) << static_cast<int>(e);
        EXPECT_NEAR(Evaluate(e, 1), 1, 1e-6) << static_cast<int>(e);
    }
    EXPECT_FLOAT_EQ(Evaluate(Ease::OutQuad, 0.5f), 0.75f);
    EXPECT_FLOAT_EQ(Evaluate(Ease::InQuad, 0.5f), 0.25f);
    EXPECT_NEAR(Evaluate(Ease::InBack, 0.5f), -0.0876975f, 1e-6);
    EXPECT_NEAR(Evaluate(Ease::OutBounce, 0.5f), 0.765625f, 1e-6);
    EXPECT_NEAR(Evaluate(Ease::InExpo, 0.5f), 0.03125f, 1e-6);
    // In and Out forms mirror each other: InQuad(0.1) is 0.01, and 1 - OutQuad(0.9) is 1 - 0.99.
    for (float t : {0.1f, 0.3f, 0.5f, 0.8f}) {
        EXPECT_NEAR(Evaluate(Ease::InQuad, t), 1 - Evaluate(Ease::OutQuad, 1 - t), 1e-6);
        EXPECT_NEAR(Evaluate(Ease::InBack, t), 1 - Evaluate(Ease::OutBack, 1 - t), 1e-6);
    }
    // OutBack overshoots 1 before settling.
    EXPECT_GT(Evaluate(Ease::OutBack, 0.7f), 1.0f);
    EXPECT_EQ(EaseFromName("OutBounce"), Ease::OutBounce);
    EXPECT_EQ(EaseFromName("outbounce"), Ease::Unset);
}

TEST(AnimationCurveTest, HermiteThroughKeys) {
    const AnimationCurve curve({{0, 0, 0, 2}, {0.5f, 1.2f, 0, 0}, {1, 1, 0, 0}});
    EXPECT_FLOAT_EQ(curve.Evaluate(0), 0);
    EXPECT_FLOAT_EQ(curve.Evaluate(0.5f), 1.2f);
    EXPECT_FLOAT_EQ(curve.Evaluate(1), 1);
    // Past the last key the curve holds that key's value instead of extrapolating.
    EXPECT_FLOAT_EQ(curve.Evaluate(2), 1);
    EXPECT_NEAR(AnimationCurve::Linear().Evaluate(0.3f), 0.3f, 1e-6);
}

TEST_F(TweenTest, ValueFollowsEaseAndCompletesOnTheDueFrame) {
    // z already sits at the target, so the uniform scale must leave it at 1 while x climbs from 0.
    Rect().localScale = {0, 0, 1};
    bool done = false;
    tween::Scale(Rect(), 1, 0.4f).SetEase(Ease::Linear).OnComplete([&] { done = true; });
    Frames(12);
    EXPECT_NEAR(Rect().localScale.x, 0.5f, 1e-4);
    EXPECT_NEAR(Rect().localScale.z, 1.0f, 1e-6);
    // Frame 23 is one short of 0.4 s, so completion here would be a frame early.
    Frames(11);
    EXPECT_FALSE(done);
    Frames(1);
    EXPECT_TRUE(done);
    EXPECT_FLOAT_EQ(Rect().localScale.x, 1);
}

TEST_F(TweenTest, DelayStartCallbackAndStartValueReadAtStart) {
    Rect().localScale = {1, 1, 1};
    int startedAt = -1;
    // From and to would both be 1 if the start value were taken here, and y could never read 0.75
    // later on.
    tween::ScaleY(Rect(), 1, 0.2f).SetDelay(0.2f).SetEase(Ease::OutQuad).OnStart([&] {
        startedAt = static_cast<int>(Frame());
    });
    // Set after the tween was made: the tween reads the value when it starts.
    Rect().localScale = {1, 0, 1};
    // The 0.2 s delay lasts 12 frames; through frame 11 the tween may neither call back nor write
    // to the scale.
    Frames(11);
    EXPECT_EQ(startedAt, -1);
    EXPECT_FLOAT_EQ(Rect().localScale.y, 0);
    Frames(1);
    EXPECT_EQ(startedAt, 12);
    // Six frames are 0.1 s, half of the duration counted from the end of the delay: OutQuad(0.5) =
    // 0.75.
    Frames(6);
    EXPECT_NEAR(Rect().localScale.y, 0.75f, 1e-4);
}

TEST_F(TweenTest, DefaultEaseAppliesWhereNoneIsNamed) {
    Tweens::defaultEase = Ease::Linear;
    Rect().anchoredPosition = {0, 0};
    tween::AnchorPosY(Rect(), 100, 1);
    Seconds(0.5);
    EXPECT_NEAR(Rect().anchoredPosition.y, 50, 1e-3);
    Tweens::defaultEase = Ease::OutQuad;
    // At 0.75 s OutQuad gives 1 - 0.25 * 0.25 = 0.9375, so y is 93.75; an ease fixed when the
    // tween was made would give 75.
    Seconds(0.25);
    EXPECT_NEAR(Rect().anchoredPosition.y, 100 * Evaluate(Ease::OutQuad, 0.75f), 1e-3)
        << "read at every update";
}

TEST_F(TweenTest, EditorCurveReplacesTheEase) {
    const AnimationCurve overshoot({{0, 0, 0, 0}, {0.5f, 1.5f, 0, 0}, {1, 1, 0, 0}});
    Rect().localScale = {0, 0, 0};
    tween::Scale(Rect(), 1, 1).SetEase(overshoot);
    // Halfway is exactly the middle key, so the scale reads 1.5: the curve's value is not clamped
    // to the target of 1.
    Seconds(0.5);
    EXPECT_NEAR(Rect().localScale.x, 1.5f, 1e-3);
}

TEST_F(TweenTest, KillByIdStopsOnlyThoseTweensWithoutCompleting) {
    bool completed = false;
    tween::ScaleX(Rect(), 2, 1).SetId("ButtonTap_1").OnComplete([&] { completed = true; });
    auto& other = GameObject::Create("Other");
    tween::ScaleX(other.Rect(), 2, 1).SetId("ButtonTap_2");
    Frames(6);
    const float frozen = Rect().localScale.x;
    // Kill returns how many tweens it stopped. The two ids differ only in their last character, so
    // a match on the prefix would return 2.
    EXPECT_EQ(Tweens::Kill("ButtonTap_1"), 1);
    Seconds(1);
    EXPECT_FLOAT_EQ(Rect().localScale.x, frozen);
    EXPECT_FALSE(completed);
    EXPECT_FLOAT_EQ(other.Rect().localScale.x, 2);
}

TEST_F(TweenTest, YoyoLoopsForeverAndNeverCompletes) {
    Rect().localScale = {1, 1, 1};
    bool completed = false;
    tween::Scale(Rect(), 1.05f, 1)
        .SetEase(Ease::Linear)
        .SetLoopsYoyo()
        .SetId("ClaimAdBounce")
        .OnComplete([&] { completed = true; });
    // One second out and half a second back: 1.05 - 0.025 = 1.025. A loop that restarted from 1
    // would give the same value here; the check at 2 s tells them apart, as yoyo is then back at
    // 1.
    Seconds(1.5);
    EXPECT_NEAR(Rect().localScale.x, 1.025f, 1e-4);
    Seconds(0.5);
    EXPECT_NEAR(Rect().localScale.x, 1.0f, 1e-4);
    Seconds(10);
    EXPECT_FALSE(completed);
    EXPECT_EQ(Tweens::CountById("ClaimAdBounce"), 1u);
}

TEST_F(TweenTest, PunchSwingsOutAndReturnsToStart) {
    Rect().localScale = {1, 1, 1};
    bool done = false;
    // With a vibrato of 1 and an elasticity of 0 the scale makes a single swing out to 1 + 0.25
    // and back, over 24 frames.
    tween::PunchScale(Rect(), {0.25f, 0.25f, 0.25f}, 0.4f, 1, 0).OnComplete([&] { done = true; });
    float peak = 1;
    for (int i = 0; i < 24; ++i) {
        Frames(1);
        peak = std::max(peak, Rect().localScale.x);
        EXPECT_GE(Rect().localScale.x, 1.0f - 1e-5f) << "no swing below with elasticity 0";
    }
    EXPECT_NEAR(peak, 1.25f, 0.01f);
    EXPECT_TRUE(done);
    EXPECT_FLOAT_EQ(Rect().localScale.x, 1);
}

TEST_F(TweenTest, TweenOnADestroyedTargetStopsSilently) {
    bool completed = false;
    auto& doomed = GameObject::Create("Doomed");
    tween::Scale(doomed.Rect(), 2, 0.2f).OnComplete([&] { completed = true; });
    Frames(2);
    GameObject::Destroy(doomed);
    Seconds(1);
    EXPECT_FALSE(completed);
    // Counts the tweens of the whole engine, so the orphaned one must have been removed and not
    // merely left idle.
    EXPECT_EQ(Tweens::Count(), 0u);
}

TEST_F(TweenTest, TweensOnTheSamePropertyRunAlongside) {
    Rect().anchoredPosition = {0, 0};
    tween::AnchorPosX(Rect(), 100, 0.5f).SetEase(Ease::Linear);
    Frames(15);
    // Starts at frame 15 with x at 50 and lasts 6 frames, to frame 21. It must not kill or restart
    // the long tween, which on frame 22 of its 30 writes 100 * 22 / 30, about 73.3.
    tween::AnchorPosX(Rect(), 0, 0.1f).SetEase(Ease::Linear);
    Frames(6);
    // The short one finished at 0; the long one still writes its own value afterwards.
    Frames(1);
    EXPECT_NEAR(Rect().anchoredPosition.x, 100 * 22 / 30.0f, 1e-3);
}
