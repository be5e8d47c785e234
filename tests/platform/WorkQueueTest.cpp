#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/io/LogCapture.h"
#include "platform/io/WorkQueue.h"

namespace {

using engine::WorkQueue;

enum class Runner { Threaded, Sliced };

std::unique_ptr<WorkQueue> Make(Runner p_runner) {
    return p_runner == Runner::Threaded ? WorkQueue::Threaded() : WorkQueue::Sliced();
}

class WorkQueueTest : public ::testing::TestWithParam<Runner> {};

TEST_P(WorkQueueTest, JobsAndStepsRunInPostingOrderAndFlushWaitsForAll) {
    auto queue = Make(GetParam());
    std::string done; // written by the queue's jobs only, read after Flush
    int steps = 0;
    queue->Post([&] { done += "a"; });
    queue->PostSteps([&] {
        done += "s";
        return ++steps < 3;
    });
    queue->Post([&] {
        done += "b";
        // Posted from inside a job: it runs after everything already queued.
        queue->Post([&] { done += "d"; });
    });
    queue->Post([&] { done += "c"; });
    queue->Flush();
    EXPECT_EQ(done, "asssbcd");
    EXPECT_FALSE(queue->Pending());
}

TEST_P(WorkQueueTest, AJobThatThrowsIsLoggedOnceAndTheNextRuns) {
    auto queue = Make(GetParam());
    queue->SetName("Saves");
    engine::LogCapture log;
    std::string done;
    int calls = 0;
    queue->PostSteps([&]() -> bool {
        ++calls;
        throw std::runtime_error("disk full");
    });
    queue->Post([] { throw 7; });
    queue->Post([&] { done += "next"; });
    queue->Flush();
    EXPECT_EQ(calls, 1); // a step that throws ends its job
    EXPECT_EQ(done, "next");
    EXPECT_EQ(log.ErrorTexts(),
              (std::vector<std::string>{"Saves: a background job failed: disk full",
                                        "Saves: a background job failed with an unknown exception"}));
}

TEST_P(WorkQueueTest, DroppingTheQueueFinishesWhatWasPosted) {
    std::atomic<int> written{0};
    bool inJob = false;
    {
        auto queue = Make(GetParam());
        WorkQueue* raw = queue.get();
        for (int i = 0; i < 5; ++i) {
            queue->Post([&] { written.fetch_add(1); });
        }
        queue->Post([&inJob, raw] { inJob = raw->InJob(); });
        EXPECT_FALSE(queue->InJob());
    }
    EXPECT_EQ(written.load(), 5);
    EXPECT_TRUE(inJob);
}

TEST_P(WorkQueueTest, AQueueDroppedByItsOwnJobFinishesTheRestAlone) {
    // The last owner of an SDK may let go from inside one of its callbacks.
    std::unique_ptr<WorkQueue> queue = Make(GetParam());
    std::promise<void> bothPosted;
    std::shared_future<void> posted = bothPosted.get_future().share();
    std::promise<std::string> finished;
    auto done = finished.get_future();
    auto order = std::make_shared<std::string>();
    queue->Post([&queue, order, posted] {
        posted.wait(); // the test no longer touches the queue once this may drop it
        *order += "a";
        queue.reset();
    });
    queue->Post([order, &finished] {
        *order += "b";
        finished.set_value(*order);
    });
    bothPosted.set_value();
    if (GetParam() == Runner::Sliced) {
        while (WorkQueue::RunSlice()) {
        }
    }
    EXPECT_EQ(done.get(), "ab");
    EXPECT_EQ(queue, nullptr);
    EXPECT_FALSE(WorkQueue::SlicedPending());
}

INSTANTIATE_TEST_SUITE_P(BothRunners, WorkQueueTest, ::testing::Values(Runner::Threaded, Runner::Sliced),
                         [](const auto& p_info) {
                             return std::string(p_info.param == Runner::Threaded ? "Threaded" : "Sliced");
                         });

// The sliced runner on a clock that each step moves on by its cost.
struct SliceClock {
    double now = 0;
    std::function<double()> Reader() {
        return [this] { return now; };
    }
};

TEST(WorkQueueSlices, NothingRunsOutsideASliceAndASliceStopsBeforeItWouldOverrun) {
    struct Case {
        double stepCost;
        int stepsInFirstSlice;
    };
    // 4 ms slices: steps of 1 ms fill one; 1.5 ms steps leave a step that would end at 4.5 ms
    // for the next slice; a 6 ms step still runs alone, so a long job cannot stall for ever.
    for (const Case& c : {Case{0.001, 4}, Case{0.0015, 2}, Case{0.006, 1}}) {
        SCOPED_TRACE(c.stepCost);
        SliceClock clock;
        auto queue = WorkQueue::Sliced();
        int steps = 0;
        queue->PostSteps([&] {
            clock.now += c.stepCost;
            return ++steps < 10;
        });
        EXPECT_EQ(steps, 0);
        EXPECT_TRUE(WorkQueue::SlicedPending());
        EXPECT_TRUE(WorkQueue::RunSlice(WorkQueue::SLICE_SECONDS, clock.Reader()));
        EXPECT_EQ(steps, c.stepsInFirstSlice);
        while (WorkQueue::RunSlice(WorkQueue::SLICE_SECONDS, clock.Reader())) {
        }
        EXPECT_EQ(steps, 10);
        EXPECT_FALSE(WorkQueue::SlicedPending());
        EXPECT_FALSE(WorkQueue::RunSlice(WorkQueue::SLICE_SECONDS, clock.Reader()));
    }
}

TEST(WorkQueueSlices, QueuesTakeTurnsWithinASlice) {
    SliceClock clock;
    auto search = WorkQueue::Sliced();
    auto saves = WorkQueue::Sliced();
    std::string order;
    bool searching = true;
    search->PostSteps([&] {
        clock.now += 0.001;
        order += "s";
        return searching; // the owner's stop flag
    });
    saves->Post([&] {
        clock.now += 0.001;
        order += "w";
    });
    saves->Post([&] {
        clock.now += 0.001;
        order += "w";
    });
    WorkQueue::RunSlice(WorkQueue::SLICE_SECONDS, clock.Reader());
    // A long search does not keep the saves waiting behind it.
    EXPECT_EQ(order, "swsw");
    EXPECT_TRUE(search->Pending());
    EXPECT_FALSE(saves->Pending());
    searching = false;
    search.reset();
    EXPECT_EQ(order, "swsws");
    EXPECT_FALSE(WorkQueue::SlicedPending());
}

} // namespace
