/*
 * Pins the daily puzzle in two halves: calendar functions turn a UTC time into a day number, a
 * wait and a word, while a stored record turns finished days into streaks and statistics. The
 * calendar checks pass every time in, so none depends on the machine's clock. The record checks
 * feed results through Finish, read the public daily data, and send the JSON of WriteJson back
 * through ReadJson. Each record test gets a new fixture, so no streak carries over from another.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "core/DailyCalendar.h"
#include "core/DailyPuzzleSO.h"
#include "platform/io/JsonText.h"
#include "support/ScratchFolder.h"

using Tessory::Data::DailyCalendar;
using Tessory::Data::DailyPuzzleSO;
using Tessory::Data::DailyResult;
using namespace std::chrono;

namespace {

sys_seconds At(int p_year, unsigned p_month, unsigned p_day, int p_hour = 0, int p_minute = 0,
               int p_second = 0) {
    // Adding hours, minutes and seconds to whole days widens the sum to seconds without loss, so
    // At(2025, 3, 14, 9) is 09:00 UTC on that date.
    return sys_days{year{p_year} / p_month / p_day} + hours{p_hour} + minutes{p_minute} + seconds{p_second};
}

TEST(DailyCalendarTest, NumbersCountUtcDaysFromTheFirstDay) {
    struct Case {
        sys_seconds at;
        int number;
        long long untilNext;
    };
    // The number is the days since 1 January 2025 plus one: 14 March is 31 + 28 + 13 = 72 days
    // later, hence 73. Earlier times clamp to 1, while the wait still runs to the next UTC
    // midnight.
    const Case cases[] = {
        {At(2025, 1, 1), 1, 86400},
        {At(2025, 1, 1, 23, 59, 59), 1, 1},
        {At(2025, 1, 2), 2, 86400},
        {At(2025, 3, 14, 9), 73, 15 * 3600},
        {At(2026, 1, 1, 12), 366, 12 * 3600},
        {At(2024, 12, 31, 23), 1, 3600}, // a clock before the first day still has a puzzle
        {At(1970, 1, 1), 1, 86400},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DailyCalendar::PuzzleNumber(c.at), c.number) << c.at.time_since_epoch().count();
        EXPECT_EQ(DailyCalendar::SecondsUntilNext(c.at), c.untilNext) << c.at.time_since_epoch().count();
    }
    // Part of a second left still counts as a second to wait.
    EXPECT_EQ(DailyCalendar::SecondsUntilNext(At(2025, 1, 1, 23, 59, 59) + milliseconds{500}), 1);
    EXPECT_EQ(DailyCalendar::Countdown(15 * 3600 + 4 * 60 + 9), "15:04:09");
    EXPECT_EQ(DailyCalendar::Countdown(0), "00:00:00");
}

TEST(DailyCalendarTest, WordsComeInListOrderAndStartAgainAfterTheEnd) {
    const std::vector<std::string> words{"ADIEU", "BRINE", "CHOMP"};
    EXPECT_EQ(DailyCalendar::WordOf(1, words), "ADIEU");
    EXPECT_EQ(DailyCalendar::WordOf(3, words), "CHOMP");
    // The list repeats from its start: number 4 over three words gives (4 - 1) % 3 = 0, the first
    // word again.
    EXPECT_EQ(DailyCalendar::WordOf(4, words), "ADIEU");
    // A number below 1 takes the first word, and an empty list gives an empty word, so the wrap
    // must never divide by a zero size.
    EXPECT_EQ(DailyCalendar::WordOf(0, words), "ADIEU");
    EXPECT_EQ(DailyCalendar::WordOf(5, {}), "");
}

class DailyPuzzleSOTest : public ::testing::Test {
protected:
    // Members are destroyed in reverse order, so the folder is there for the record's whole life.
    fivefold_test::ScratchFolder data{true};
    DailyPuzzleSO record;

    // The guesses are filler and never spell the word, even for a win: the record takes p_won as
    // given and uses only the number of rows for its statistics.
    static DailyResult Result(int p_number, bool p_won, std::size_t p_rows = 3) {
        DailyResult result;
        result.number = p_number;
        result.word = "ADIEU";
        result.won = p_won;
        result.guesses = std::vector<std::string>(p_rows, "CRANE");
        return result;
    }
};

TEST_F(DailyPuzzleSOTest, TheStreakCountsDaysWonOneAfterTheOther) {
    struct Step {
        int number;
        bool won;
        int streak; // after the step
        int best;
    };
    const Step steps[] = {
        {10, true, 1, 1},  {11, true, 2, 2}, {12, true, 3, 3}, {14, true, 1, 3}, // a day missed
        {15, false, 0, 3},                                                       // a loss
        {16, true, 1, 3},  {17, true, 2, 3},
    };
    // One record runs through all the steps, so each expectation rests on those before it. Day 14
    // restarts at 1 because day 13 is absent, and the best stays 3 through the loss on day 15.
    for (const Step& step : steps) {
        record.Finish(Result(step.number, step.won));
        EXPECT_EQ(record.daily.statistics.currentStreak, step.streak) << "day " << step.number;
        EXPECT_EQ(record.daily.statistics.maxStreak, step.best) << "day " << step.number;
    }
    EXPECT_EQ(record.daily.statistics.played, 7);
    EXPECT_EQ(record.daily.statistics.wins, 6);
    // The index is the number of rows less one, and the loss on day 15 is not counted here.
    EXPECT_EQ(record.daily.statistics.distribution[2], 6) << "every win took three rows";

    record.Finish(Result(17, false));
    EXPECT_EQ(record.daily.statistics.played, 7) << "a finished day is never finished again";
    EXPECT_TRUE(record.ResultOf(17)->won);

    // The last finished day is 17, with a streak of 2. That streak holds on day 17 and the day
    // after, so the answer depends on the day passed in and not just on the stored currentStreak.
    EXPECT_EQ(record.StreakOn(17), 2);
    EXPECT_EQ(record.StreakOn(18), 2) << "today not played yet: yesterday's streak still stands";
    EXPECT_EQ(record.StreakOn(19), 0) << "a day went by without a win";
    EXPECT_EQ(record.StreakOn(16), 0) << "a clock set back does not count later wins";
}

TEST_F(DailyPuzzleSOTest, KeepsTheNewestResultsWrittenAndReadBackWhole) {
    for (int day = 1; day <= 70; ++day) {
        record.Finish(Result(day, true));
    }
    ASSERT_EQ(record.daily.results.size(), DailyPuzzleSO::MAX_RESULTS);
    // With 70 days finished, a first entry of 11 means the ten oldest were dropped from the front.
    EXPECT_EQ(record.daily.results.front().number, 11);
    EXPECT_EQ(record.daily.statistics.played, 70) << "statistics keep every day";

    DailyPuzzleSO read;
    read.ReadJson(record.WriteJson());
    EXPECT_EQ(engine::JsonText::Compact(read.WriteJson()), engine::JsonText::Compact(record.WriteJson()));

    // A bad field anywhere leaves the record as it was.
    auto bad = record.WriteJson();
    bad["statistics"]["wins"] = "many";
    DailyPuzzleSO untouched;
    // The 5 is a mark to look for after the failed read. A reader that stored fields as it went
    // could overwrite it, or leave results behind, before it met the bad wins.
    untouched.daily.puzzleNumber = 5;
    EXPECT_ANY_THROW(untouched.ReadJson(bad));
    EXPECT_EQ(untouched.daily.puzzleNumber, 5);
    EXPECT_TRUE(untouched.daily.results.empty());
    // A new copy removes the first damage, so levelWord alone can cause the next throw.
    bad = record.WriteJson();
    bad["levelWord"] = 7;
    EXPECT_ANY_THROW(untouched.ReadJson(bad));
    EXPECT_TRUE(untouched.daily.results.empty()) << "the board's half checked before the daily half lands";
}

TEST_F(DailyPuzzleSOTest, AResultThatCannotBeDrawnStaysAFinishedDayAndNumbersStayPositive) {
    auto json = record.WriteJson();
    json["results"] = nlohmann::ordered_json::array(
        {{{"number", 9}, {"word", "ADIEU"}, {"guesses", {std::string(5000, 'A')}}, {"won", true}},
         {{"number", 10}, {"word", "ADIEU"}, {"guesses", {"CRANE", "ADIEU"}}, {"won", true}}});
    // Bad numbers here are repaired instead of refused: -4 becomes 0, and a distribution of two
    // entries is brought back to six.
    json["statistics"]["played"] = -4;
    json["statistics"]["distribution"] = {1, 2};
    record.ReadJson(json);
    ASSERT_NE(record.ResultOf(9), nullptr) << "still finished: not played again";
    EXPECT_TRUE(record.ResultOf(9)->guesses.empty());
    EXPECT_EQ(record.ResultOf(10)->guesses.size(), 2u);
    EXPECT_EQ(record.daily.statistics.played, 0);
    EXPECT_EQ(record.daily.statistics.distribution.size(), 6u);
}

} // namespace
