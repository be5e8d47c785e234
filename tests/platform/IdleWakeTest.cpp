/*
 * Checks how the engine works out when an idle loop must run its next frame, and how game time
 * moves after a long gap. Tasks, tweens and explicitly asked deadlines each report their next
 * need, and the loop's own answer combines them. The tests start some work, run frames of 1/60 s
 * and look at the reported wake after each step, so the expected times depend on the order of the
 * calls.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/loop/AppLoop.h"
#include "platform/loop/Engine.h"
#include "platform/scene/Tasks.h"
#include "platform/scene/Time.h"
#include "platform/scene/Tween.h"
#include "platform/scene/Wakeups.h"
#include "support/EngineTest.h"

using namespace engine;

namespace {
class IdleWakeTest : public fivefold_test::EngineTest {};

Task Sleeper(double p_seconds) {
    co_await WaitForSeconds{p_seconds};
}
// The coroutine keeps a reference, so the caller's flag must outlive the task.
Task Waiter(bool& p_flag) {
    co_await WaitUntil{[&p_flag] { return p_flag; }};
}
Task Stepper() {
    co_await NextFrame{};
}
} // namespace

TEST_F(IdleWakeTest, TasksTellWhenTheLoopMustWakeNext) {
    EXPECT_FALSE(std::isfinite(Tasks::NextWake().at)) << "nothing waits";
    Frames(6); // game time 0.1 s
    TaskRef later = Tasks::Start(Sleeper(3));
    Tasks::Start(Sleeper(1.5));
    Tasks::Wake wake = Tasks::NextWake();
    // The earlier of the two sleeps wins, although it was started second.
    EXPECT_NEAR(wake.at, 0.1 + 1.5, 1e-9);
    EXPECT_FALSE(wake.nextFrame);
    EXPECT_FALSE(wake.polls);

    bool flag = false;
    Tasks::Start(Waiter(flag));
    EXPECT_TRUE(Tasks::NextWake().polls);
    flag = true;
    Frames(1);
    // The condition was met in this frame, so the task ended and nothing is left to poll.
    EXPECT_FALSE(Tasks::NextWake().polls);

    TaskRef step = Tasks::Start(Stepper());
    EXPECT_TRUE(Tasks::NextWake().nextFrame);
    step.Kill();
    EXPECT_FALSE(Tasks::NextWake().nextFrame) << "a killed task wakes nobody";
}

TEST_F(IdleWakeTest, AStallIsCappedButAChosenSleepCountsInFull) {
    TaskRef task = Tasks::Start(Sleeper(2));
    Engine::Frame(5.0);
    EXPECT_NEAR(Time::time(), Engine::MAX_DELTA, 1e-12) << "a stalled frame moves time by the cap only";
    EXPECT_TRUE(task.IsRunning());
    // The second argument replaces the cap for this frame: after a sleep of known length the whole
    // 2 s must count, or timers would fall behind.
    Engine::Frame(2.0, Engine::MAX_DELTA + 2.0);
    EXPECT_NEAR(Time::time(), Engine::MAX_DELTA + 2.0, 1e-12);
    EXPECT_FALSE(task.IsRunning()) << "the wait ended on time after the loop slept";
}

TEST_F(IdleWakeTest, TweensAndAskedDeadlinesTellTheLoopToo) {
    Frames(6); // game time 0.1 s
    float value = 0;
    Tween delayed = Tweens::To<float>(
                        nullptr, [&value] { return value; }, [&value](float v) { value = v; }, 1.0f, 0.5f)
                        .SetDelay(2.0f);
    Frames(1);
    EXPECT_FALSE(Tweens::NextWake().nextFrame) << "a tween waiting out its delay needs no frames";
    // The delay counts from creation at 0.1 s, not from the frame just run.
    EXPECT_NEAR(AppLoop::NextWake().at, 0.1 + 2.0, 1e-6);

    // Deadlines are absolute game times and may be asked for in any order; the earliest is
    // reported.
    Wakeups::At(1.0);
    Wakeups::At(0.5);
    EXPECT_NEAR(AppLoop::NextWake().at, 0.5, 1e-9);
    Seconds(0.5);
    EXPECT_NEAR(Wakeups::Next(), 1.0, 1e-9) << "a deadline the clock reached is forgotten";
    Seconds(0.5);
    EXPECT_FALSE(std::isfinite(Wakeups::Next()));

    // Game time is now about 2.32 s, inside the tween's run from 2.1 to 2.6; the next half second
    // takes it past the end.
    Seconds(1.2);
    EXPECT_TRUE(AppLoop::NextWake().nextFrame) << "a running tween draws every frame";
    Seconds(0.5);
    EXPECT_FALSE(AppLoop::NextWake().nextFrame);
    EXPECT_FLOAT_EQ(value, 1.0f);
}
