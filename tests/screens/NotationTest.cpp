/*
 * Tests number formatting, the angle of a vector and the rolling count that writes intermediate
 * numbers into a label. The roll tests record which text appears in which frame and compare that
 * with an expected list, so they pin down step size, interval and final value together. A roll
 * writes its first step inside the call itself, and the recording has to start right after it.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "platform/scene/GameObject.h"
#include "platform/scene/Tasks.h"
#include "platform/ui/Text.h"
#include "screens/Notation.h"
#include "support/EngineTest.h"

namespace {

// One input with the text expected from each formatter. Spaces come only before the last three and
// the last six digits, so 1234567890 keeps 1234 together. For negative numbers the first formatter
// sets just the thousands apart, and the second sets no space at all.
struct SpacedCase {
    int value;
    const char* spaced;
    const char* overMillion;
};

TEST(NotationTest, SpacedFormatsGroupDigitsByThree) {
    const SpacedCase cases[] = {
        {0, "0", "0"},
        {1, "1", "1"},
        {999, "999", "999"},
        {1000, "1 000", "1 000"},
        {1005, "1 005", "1 005"},
        {999999, "999 999", "999 999"},
        {1000000, "1 000 000", "1 000 000"},
        {1234567, "1 234 567", "1 234 567"},
        {1234567890, "1234 567 890", "1234 567 890"},
        {INT_MAX, "2147 483 647", "2147 483 647"},
        {-5, "-5", "-5"},
        {-999, "-999", "-999"},
        {-1000, "-1 000", "-1000"},
        {-1234, "-1 234", "-1234"},
        {-1234567, "-1234 567", "-1234567"},
        {INT_MIN, "-2147483 648", "-2147483648"},
    };
    for (const SpacedCase& c : cases) {
        EXPECT_EQ(Notation::SpacedNumber(c.value), c.spaced) << c.value;
        EXPECT_EQ(Notation::SpacedNumberOverMillon(c.value), c.overMillion) << c.value;
    }
}

TEST(NotationTest, DirectionAngleCountsCounterClockwiseFromX) {
    // Results run from 0 up to 360, so straight down is 270 and not -90. A zero vector has no
    // direction and gives 0.
    const struct {
        engine::Vec2 vector;
        float degrees;
    } cases[] = {
        {{1, 0}, 0},    {{0, 0}, 0},     {{0, 1}, 90},   {{-1, 0}, 180},   {{0, -1}, 270}, {{1, 1}, 45},
        {{-3, 3}, 135}, {{-2, -2}, 225}, {{5, -5}, 315}, {{0, 1e-20f}, 0}, // below the length threshold
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(Notation::DirectionAngle(c.vector), c.degrees, 1e-3) << c.vector.x << "," << c.vector.y;
    }
}

// Records every text the label shows, with the frame it was written in.
class RollTest : public fivefold_test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        label = &engine::GameObject::Create("Label").AddComponent<engine::Text>();
        // No roll writes this word, so a label that still shows it has not been touched.
        label->text = "start";
    }

    struct Write {
        std::string text;
        long long frame;
        friend bool operator==(const Write&, const Write&) = default;
    };

    // Runs frames until nothing changes for a second, noting each new text.
    std::vector<Write> Record(int p_maxFrames = 200) {
        std::vector<Write> writes;
        std::string last = label->text;
        // The roll's first step is already in the label when recording begins, so it is noted with
        // the current frame before any frame runs.
        if (last != "start") {
            writes.push_back({last, Frame()});
        }
        // Every one of the p_maxFrames frames is run, so the limit must outlast the roll: 18 steps
        // four frames apart end 68 frames after the first.
        for (int i = 0; i < p_maxFrames; ++i) {
            Frames(1);
            if (label->text != last) {
                last = label->text;
                writes.push_back({last, Frame()});
            }
        }
        return writes;
    }

    static std::vector<Write> Expected(const std::vector<int>& p_values, long long p_firstFrame, int p_gap) {
        std::vector<Write> writes;
        for (std::size_t i = 0; i < p_values.size(); ++i) {
            writes.push_back(
                {Notation::SpacedNumber(p_values[i]), p_firstFrame + static_cast<long long>(i) * p_gap});
        }
        return writes;
    }

    engine::Text* label = nullptr;
};

TEST_F(RollTest, CountingUpWritesEighteenStepsAtFourFrameIntervals) {
    // Starts the roll at frame 3, which shows that the steps are timed from the call and not from
    // frame 0.
    Frames(3);
    Notation::RollNumbers(125, 0, label);
    // The first step is written at once; 0.065 s is four frames at 60 Hz.
    std::vector<int> values;
    // 125 / 18 is about 6.9, and the step is 7: 17 steps lead to 119, and the 18th is cut short to
    // land on 125.
    for (int v = 7; v < 125; v += 7) {
        values.push_back(v);
    }
    values.push_back(125);
    ASSERT_EQ(values.size(), 18u);
    EXPECT_EQ(Record(), Expected(values, 3, 4));
}

TEST_F(RollTest, SmallDifferencesStepByOne) {
    Notation::RollNumbers(15, 10, label);
    EXPECT_EQ(Record(), Expected({11, 12, 13, 14, 15}, 0, 4));
}

TEST_F(RollTest, CountingDownStepsByTheFloorEveryTwoFrames) {
    // -19 / 18 is about -1.06, whose floor is -2. Nine steps reach 82, and the tenth stops at 81
    // instead of 80.
    Notation::RollNumbers(81, 100, label);
    // d = -19: step -2, ending exactly on the new value; 0.03 s is two frames.
    EXPECT_EQ(Record(), Expected({98, 96, 94, 92, 90, 88, 86, 84, 82, 81}, 0, 2));
}

TEST_F(RollTest, LargeValuesAreWrittenSpaced) {
    Notation::RollNumbers(1800, 0, label);
    const auto writes = Record();
    ASSERT_EQ(writes.size(), 18u);
    EXPECT_EQ(writes.front().text, "100");
    // The step is 1800 / 18 = 100, so the tenth write is the first with four digits.
    EXPECT_EQ(writes[9].text, "1 000");
    EXPECT_EQ(writes.back().text, "1 800");
}

TEST_F(RollTest, EqualValuesLeaveTheLabelAlone) {
    Notation::RollNumbers(42, 42, label);
    EXPECT_TRUE(Record(20).empty());
    EXPECT_EQ(label->text, "start");
}

TEST_F(RollTest, FarApartValuesDoNotOverflow) {
    // The difference is 4294967295, more than an int can hold. The limit of 19 writes leaves room
    // for one extra step from rounding.
    Notation::RollNumbers(INT_MAX, INT_MIN, label);
    const auto up = Record(120);
    ASSERT_FALSE(up.empty());
    EXPECT_LE(up.size(), 19u);
    EXPECT_EQ(up.back().text, Notation::SpacedNumber(INT_MAX));

    // The 120 frames above let the upward roll finish first; two rolls on one label would mix
    // their texts.
    Notation::RollNumbers(INT_MIN, INT_MAX, label);
    const auto down = Record(60);
    ASSERT_FALSE(down.empty());
    EXPECT_LE(down.size(), 19u);
    EXPECT_EQ(down.back().text, Notation::SpacedNumber(INT_MIN));
}

TEST_F(RollTest, ALaterRollDoesNotStopAnEarlierOne) {
    Notation::RollNumbers(36, 0, label); // step 2, every 4 frames: 2 at frame 0 ... 36 at 68
    Frames(1);
    Notation::RollNumbers(118, 100, label); // step 1, every 4 frames: 101 at 1 ... 118 at 69
    std::vector<std::string> seen;
    // One frame has passed already and each turn runs another before reading, so seen[i] holds the
    // text of frame i + 2.
    for (int i = 0; i < 80; ++i) {
        Frames(1);
        seen.push_back(label->text);
    }
    // Both keep writing in turn until each ends on its own value.
    EXPECT_EQ(seen[66], "36");  // frame 68
    EXPECT_EQ(seen[67], "118"); // frame 69
    EXPECT_EQ(label->text, "118");
}

TEST_F(RollTest, ARollEndsQuietlyWhenItsLabelIsDestroyed) {
    Notation::RollNumbers(125, 0, label);
    engine::GameObject::Destroy(label->gameObject());
    // The fixture's pointer is cleared because the label it named is gone.
    label = nullptr;
    Frames(100);
    EXPECT_EQ(engine::Tasks::RunningCount(), 0u);
}

} // namespace
