/*
 * Drives coroutine tasks on a frame clock running at 60 frames a second and checks when they
 * start, wait, resume and stop. Tests start a task directly or through a TaskHandle, move the
 * clock with Frames or Seconds, then look at what the task wrote into a local vector or string.
 * Those locals are passed by reference and used again after a suspension, so they have to outlive
 * the task's last step.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/scene/GameObject.h"
#include "platform/scene/TaskHandle.h"
#include "platform/scene/Tasks.h"
#include "support/EngineTest.h"

using namespace engine;

namespace {
class TasksTest : public fivefold_test::EngineTest {};

// Leaves one entry when it starts and a second when its wait ends. A size of 1 therefore means
// still waiting or killed, and 2 means it ran to the end.
Task Waiter(double p_seconds, std::vector<long long>& p_frames) {
    p_frames.push_back(fivefold_test::EngineTest::Frame());
    co_await WaitForSeconds{p_seconds};
    p_frames.push_back(fivefold_test::EngineTest::Frame());
}
} // namespace

TEST_F(TasksTest, FirstStepIsSynchronousAndWaitsResumeOnTheDueFrame) {
    struct Case {
        double seconds;
        long long frame; // frame at which the wait ends, started at frame 0
    };
    // Waits are rounded up to whole frames, with a minimum of one: 0.21 s is 12.6 frames and ends
    // at frame 13, while 0 s still ends at frame 1.
    for (const Case c :
         {Case{0, 1}, Case{1.0 / 60, 1}, Case{0.2, 12}, Case{0.8, 48}, Case{1.0, 60}, Case{0.21, 13}}) {
        Engine::Reset();
        std::vector<long long> frames;
        Tasks::Start(Waiter(c.seconds, frames));
        ASSERT_EQ(frames.size(), 1u) << "first step runs inside Start";
        // Stops one frame short of the due frame, so that a wait ending early fails here and one
        // ending late fails after the next step.
        Frames(static_cast<int>(c.frame) - 1);
        EXPECT_EQ(frames.size(), 1u) << c.seconds;
        Frames(1);
        ASSERT_EQ(frames.size(), 2u) << c.seconds;
        EXPECT_EQ(frames[1], c.frame) << c.seconds;
    }
}

TEST_F(TasksTest, TaskStartedMidFrameCountsFromThatFrame) {
    Frames(10);
    std::vector<long long> frames;
    Tasks::Start(Waiter(0.5, frames));
    Seconds(0.5);
    // Started at frame 10, and 0.5 s is 30 frames, hence 40.
    EXPECT_EQ(frames, (std::vector<long long>{10, 40}));
}

namespace {
Task Child(std::string& p_log) {
    p_log += "child ";
    co_await WaitForSeconds{0.1};
    p_log += "child-end@" + std::to_string(fivefold_test::EngineTest::Frame()) + " ";
}

Task Parent(std::string& p_log) {
    p_log += "parent ";
    // The child's first step runs inside this await, before Start returns. Its 0.1 s wait ends at
    // frame 6, and the parent goes on in that same frame; only NextFrame moves it to 7.
    co_await Child(p_log);
    p_log += "parent-resumed@" + std::to_string(fivefold_test::EngineTest::Frame()) + " ";
    co_await NextFrame{};
    p_log += "parent-end@" + std::to_string(fivefold_test::EngineTest::Frame());
}
} // namespace

TEST_F(TasksTest, AwaitingAChildResumesInTheSameFrameAsItEnds) {
    std::string log;
    Tasks::Start(Parent(log));
    EXPECT_EQ(log, "parent child ");
    Frames(10);
    EXPECT_EQ(log, "parent child child-end@6 parent-resumed@6 parent-end@7");
}

TEST_F(TasksTest, WaitUntilAndWaitWhileAreCheckedOncePerFrameFromTheNext) {
    bool flag = true;
    int checks = 0;
    std::string log;
    auto task = [](bool& f, int& n, std::string& l) -> Task {
        // The comma operator counts the call and then yields the flag, so checks shows how often
        // the condition was polled.
        co_await WaitUntil{[&] { return ++n, f; }};
        l += "until@" + std::to_string(fivefold_test::EngineTest::Frame()) + " ";
        co_await WaitWhile{[&] { return f; }};
        l += "while@" + std::to_string(fivefold_test::EngineTest::Frame());
    };
    Tasks::Start(task(flag, checks, log));
    EXPECT_EQ(checks, 0);
    Frames(1);
    EXPECT_EQ(log, "until@1 ");
    Frames(3);
    flag = false;
    // The flag was still true at frames 2, 3 and 4, so WaitWhile first sees it false at frame 5.
    // Its condition does not touch the counter, which stays at 1.
    Frames(1);
    EXPECT_EQ(log, "until@1 while@5");
    EXPECT_EQ(checks, 1);
}

TEST_F(TasksTest, HandleRulesKillRunningAndKeepRunning) {
    std::vector<long long> first, second;
    TaskHandle handle;
    EXPECT_TRUE(handle.Start(StartRule::KillRunning, nullptr, [&] { return Waiter(1, first); }));
    Frames(30);
    // Replaces the first task at frame 30, halfway through its 60-frame wait. The new one counts
    // from its own start and ends at 90.
    EXPECT_TRUE(handle.Start(StartRule::KillRunning, nullptr, [&] { return Waiter(1, second); }));
    Frames(60);
    EXPECT_EQ(first, (std::vector<long long>{0})) << "killed before its wait ended";
    EXPECT_EQ(second, (std::vector<long long>{30, 90}));

    std::vector<long long> kept, dropped;
    bool factoryCalled = false;
    handle.Start(StartRule::KeepRunning, nullptr, [&] { return Waiter(1, kept); });
    // With a task still running, KeepRunning refuses before calling the factory, so not even the
    // first step of a new task happens.
    EXPECT_FALSE(handle.Start(StartRule::KeepRunning, nullptr, [&] {
        factoryCalled = true;
        return Waiter(1, dropped);
    }));
    EXPECT_FALSE(factoryCalled);
    Frames(60);
    EXPECT_EQ(kept.size(), 2u);
    EXPECT_FALSE(handle.IsRunning());
    EXPECT_TRUE(handle.Start(StartRule::KeepRunning, nullptr, [&] { return Waiter(1, dropped); }));
}

TEST_F(TasksTest, KillByTagStopsOnlyThatTag) {
    std::vector<long long> a, b, c;
    Tasks::Start(Waiter(1, a), nullptr, "C_InterstitialLoadRetry");
    Tasks::Start(Waiter(1, b), nullptr, "C_InterstitialLoadRetry");
    Tasks::Start(Waiter(1, c), nullptr, "C_RewardedLoadRetry");
    EXPECT_EQ(Tasks::CountByTag("C_InterstitialLoadRetry"), 2u);
    Tasks::KillByTag("C_InterstitialLoadRetry");
    Seconds(1);
    EXPECT_EQ(a.size(), 1u);
    EXPECT_EQ(b.size(), 1u);
    EXPECT_EQ(c.size(), 2u);
}

TEST_F(TasksTest, BoundTaskStopsWithItsObjectAndNeverRunsAfter) {
    auto& owner = GameObject::Create("Owner");
    std::vector<long long> destroyed, deactivated, free;
    Tasks::Start(Waiter(0.5, destroyed), &owner);
    // The first step already ran inside Start, so one entry is present before the owner goes away
    // and it must remain the only one.
    GameObject::Destroy(owner);
    auto& other = GameObject::Create("Other");
    Tasks::Start(Waiter(0.5, deactivated), &other);
    Tasks::Start(Waiter(0.5, free));
    Frames(5);
    other.SetActive(false);
    // Switching the object back on does not revive a task that deactivation has stopped.
    other.SetActive(true);
    Seconds(1);
    EXPECT_EQ(destroyed.size(), 1u);
    EXPECT_EQ(deactivated.size(), 1u);
    EXPECT_EQ(free.size(), 2u);
}

TEST_F(TasksTest, TaskMayKillItselfAndOthersWhileRunning) {
    TaskHandle handle;
    std::string log;
    auto self = [](TaskHandle& h, std::string& l) -> Task {
        co_await NextFrame{};
        l += "before ";
        // Killing the running task does not unwind it here: the code carries on to its next
        // co_await and is not resumed from there.
        h.Kill();
        l += "after-kill ";
        co_await NextFrame{};
        l += "never";
    };
    handle.Start(StartRule::KillRunning, nullptr, [&] { return self(handle, log); });
    Frames(3);
    EXPECT_EQ(log, "before after-kill ");
    EXPECT_FALSE(handle.IsRunning());
}

TEST_F(TasksTest, DelayedCallAndHandleDestructionKill) {
    int calls = 0;
    Tasks::DelayedCall(0.5, [&] { ++calls; });
    Frames(29);
    EXPECT_EQ(calls, 0);
    Frames(1);
    EXPECT_EQ(calls, 1);

    std::vector<long long> frames;
    {
        TaskHandle scoped;
        // Leaving the scope destroys the handle and kills its task, so only the entry from the
        // synchronous first step remains.
        scoped.Start(StartRule::KillRunning, nullptr, [&] { return Waiter(0.1, frames); });
    }
    Seconds(1);
    EXPECT_EQ(frames.size(), 1u);
}

TEST_F(TasksTest, ErrorInsideATaskEndsOnlyThatTask) {
    auto bad = []() -> Task {
        co_await NextFrame{};
        // Thrown at frame 1 while the clock is advancing. The error must not escape from Seconds,
        // nor keep the other task from finishing at frame 6.
        throw std::runtime_error("bad data");
    };
    std::vector<long long> good;
    Tasks::Start(bad());
    Tasks::Start(Waiter(0.1, good));
    Seconds(0.2);
    EXPECT_EQ(good.size(), 2u);
    EXPECT_EQ(Tasks::RunningCount(), 0u);
}
