/*
 * Checks the coins counter inside the running game: its fade-in after the game screen opens, and
 * the roll of its number when a hint is paid for. Each test starts the world from set progress,
 * takes the counter found under a screen's object, then steps the frames itself and compares label
 * or alpha at exact ones.
 */
#include "PlaySceneTest.h"

#include <vector>

#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Text.h"
#include "screens/CoinsGroupManager.h"

using namespace fivefold_test;
using Tessory::Managers::CoinsGroupManager;

namespace {

class CoinsGroupManagerTest : public PlaySceneTest {
protected:
    static CoinsGroupManager& CounterOf(Tessory::Managers::ScreenBase* p_screen) {
        std::vector<CoinsGroupManager*> counters;
        p_screen->gameObject().GetComponentsInChildren(counters);
        return *counters.at(0);
    }
};

TEST_F(CoinsGroupManagerTest, FadesInOverASecondWithTheCoinsOnItsFirstFrame) {
    WriteProgress({{"_coins", 1250}});
    world.Start();
    CoinsGroupManager& counter = CounterOf(Screens().gameScreen);
    // Its first frame comes once the game screen's content is switched on.
    long long first = -1;
    // The search gives up after five frames; first then stays -1 and the assertion below ends the
    // test.
    for (int i = 0; i < 5 && first < 0; ++i) {
        world.Frames(1);
        if (counter.IsStarted()) {
            first = Frame();
        }
    }
    ASSERT_GE(first, 0);
    EXPECT_EQ(counter.coinsValueLabel->text, "1 250");
    EXPECT_EQ(counter.canvasGroup->alpha, 0);
    // A straight fade would stand at 59/60, about 0.983, here, so the 0.99 bound asks for a curve
    // that slows toward its end.
    world.Frames(59);
    EXPECT_LT(counter.canvasGroup->alpha, 1);
    EXPECT_GT(counter.canvasGroup->alpha, 0.99f);
    world.Frames(1);
    EXPECT_EQ(counter.canvasGroup->alpha, 1);
}

TEST_F(CoinsGroupManagerTest, APaidHintRollsEveryCounterDownBySevensToTheNewAmount) {
    PlayingAt(2, 500);
    CoinsGroupManager& shown = CounterOf(Screens().gameScreen);
    CoinsGroupManager& hidden = CounterOf(Screens().resultScreen);
    world.Seconds(1);
    ASSERT_TRUE(world.Tap("HintButton"));
    std::vector<std::pair<long long, std::string>> writes;
    const long long tapped = Frame();
    std::string last = shown.coinsValueLabel->text;
    writes.emplace_back(tapped, last);
    for (int i = 0; i < 60; ++i) {
        world.Frames(1);
        if (shown.coinsValueLabel->text != last) {
            last = shown.coinsValueLabel->text;
            writes.emplace_back(Frame(), last);
        }
    }
    // The first step is written at the tap, then one every 0.03 s: 18 writes, the last one
    // clamped onto 375.
    ASSERT_EQ(writes.size(), 18u);
    for (std::size_t i = 0; i < writes.size(); ++i) {
        // Seventeen steps of 7 lead from 500 to 381; the next would give 374, so the last write
        // stops at 375.
        const int expected = i + 1 == writes.size() ? 375 : 500 - 7 * static_cast<int>(i + 1);
        EXPECT_EQ(writes[i].second, std::to_string(expected)) << "write " << i;
        // 0.03 s is 1.8 frames at 60 Hz, so a step falls on the second frame after the one before,
        // and the surplus is not carried over.
        EXPECT_EQ(writes[i].first, tapped + 2 * static_cast<long long>(i)) << "write " << i;
    }
    // The result screen's counter is closed, and rolled all the same.
    EXPECT_FALSE(IsOpen(Screens().resultScreen));
    EXPECT_EQ(hidden.coinsValueLabel->text, "375");
}

} // namespace
