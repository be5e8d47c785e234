#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/io/WorkQueue.h"
#include "platform/loop/SlicePacer.h"

namespace {

using engine::SlicePacer;
using engine::WorkQueue;

constexpr double PERIOD = 1.0 / 60.0;
constexpr double SLICE = WorkQueue::SLICE_SECONDS;

TEST(SlicePacer, OneSliceAfterEveryAnimationFrameThenOnlyWhatEndsBeforeTheNextFrame) {
    struct Case {
        std::string what;
        bool drew;
        double frameCost;            // the animation frame's own time, from its start
        std::vector<double> budgets; // slices in turn, each taking all of its budget
    };
    const double room = PERIOD - SlicePacer::MARGIN_SECONDS;
    const std::vector<Case> cases = {
        // A light frame: the owed slice, two more of 4 ms, then what is left before the next frame.
        {"light frame", true, 0.002, {SLICE, SLICE, SLICE, room - 0.002 - 3 * SLICE}},
        // A frame that leaves less than a slice: the owed slice still runs, then none.
        {"heavy frame", true, 0.012, {SLICE}},
        // A frame later than its period (throttled): still the owed one, never more.
        {"late frame", true, 0.020, {SLICE}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SlicePacer pacer;
        const double start = 10.0;
        pacer.AnimationFrame(start, c.drew, PERIOD);
        double now = start + c.frameCost;
        std::vector<double> budgets;
        for (double budget = pacer.Budget(now); budget > 0 && budgets.size() < 10;
             budget = pacer.Budget(now)) {
            budgets.push_back(budget);
            pacer.SliceRan();
            now += budget;
        }
        ASSERT_EQ(budgets.size(), c.budgets.size());
        for (std::size_t i = 0; i < budgets.size(); ++i) {
            EXPECT_NEAR(budgets[i], c.budgets[i], 1e-9) << i;
        }
    }
}

TEST(SlicePacer, WhileNothingIsDrawnSlicesFollowOneAnotherAndNoneRunWhilePaused) {
    SlicePacer pacer;
    pacer.AnimationFrame(10.0, true, PERIOD);
    pacer.SliceRan();
    // Animation frames that draw nothing: the page is still.
    pacer.AnimationFrame(10.0 + PERIOD, false, PERIOD);
    pacer.SliceRan();
    EXPECT_EQ(pacer.Budget(10.0 + 1.5 * PERIOD), 0); // the drawn frame might still be followed
    pacer.AnimationFrame(10.0 + 2 * PERIOD, false, PERIOD);
    pacer.SliceRan();
    for (double now = 10.0 + 2 * PERIOD + 0.0001; now < 10.0 + 4 * PERIOD; now += SLICE) {
        EXPECT_EQ(pacer.Budget(now), SLICE) << now;
    }
    // A frame drawn again brings back the deadline.
    pacer.AnimationFrame(11.0, true, PERIOD);
    pacer.SliceRan();
    EXPECT_EQ(pacer.Budget(11.0 + PERIOD - 0.0005), 0);

    pacer.SetPaused(true);
    pacer.AnimationFrame(12.0, false, PERIOD);
    EXPECT_EQ(pacer.Budget(12.0), 0);
    EXPECT_EQ(pacer.Budget(13.0), 0);
    pacer.SetPaused(false);
    EXPECT_EQ(pacer.Budget(13.0), SLICE);
}

// The pacer's budgets driving the real slices on a clock that each step moves on: the job in
// steps ends with the sum computed at once, every slice within its budget, every frame's
// slices before the next frame, and several slices a frame when the frame leaves room.
TEST(SlicePacer, AJobInStepsEndsAsWhenRunAtOnceAndEachSliceKeepsItsBudget) {
    constexpr double STEP_COST = 0.0003; // about a look back step in the browser
    constexpr long LAST = 50000;
    double clock = 100.0;
    SlicePacer pacer;
    auto queue = WorkQueue::Sliced();
    long result = -1;
    auto state = std::make_shared<std::pair<long, long>>(0, 0);
    queue->PostSteps([&, state] {
        for (int i = 0; i < 100 && state->first <= LAST; ++i, ++state->first) {
            state->second += state->first * state->first % 7;
        }
        clock += STEP_COST;
        if (state->first <= LAST) {
            return true;
        }
        result = state->second;
        return false;
    });
    int frames = 0;
    while (WorkQueue::SlicedPending() && frames < 1000) {
        pacer.AnimationFrame(clock, true, PERIOD);
        const double frameStart = clock;
        clock += 0.002; // the frame's own work
        for (double budget = pacer.Budget(clock); budget > 0; budget = pacer.Budget(clock)) {
            pacer.SliceRan();
            const double before = clock;
            const bool more = WorkQueue::RunSlice(budget, [&] { return clock; });
            EXPECT_LE(clock - before, budget + 1e-12);
            if (!more) {
                break;
            }
        }
        EXPECT_LE(clock, frameStart + PERIOD);
        clock = std::max(clock, frameStart + PERIOD);
        ++frames;
    }
    long expected = 0;
    for (long i = 0; i <= LAST; ++i) {
        expected += i * i % 7;
    }
    EXPECT_EQ(result, expected);
    // 501 steps of 0.3 ms, about 12 ms of slices a 16.7 ms frame: a few frames, not 501 / 13.
    EXPECT_LT(frames, 20);
}

} // namespace
