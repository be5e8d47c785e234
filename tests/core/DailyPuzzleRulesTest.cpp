/*
 * Checks the rules of the daily puzzle: which word a day gets, how long until the next one, and
 * how finished days, streaks and counts are recorded and survive a save. The calendar tests are
 * pure calculation, passing a time or puzzle number to DailyCalendar and comparing the answer,
 * first with made-up lists and then with the shipped ones. The record tests call Finish on a
 * DailyPuzzleSO and then load the saved file into a second object, so the expectations also hold
 * after a restart. Several of them write the save file by hand to start from a state that Finish
 * alone would not easily reach.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/DailyCalendar.h"
#include "core/DailyPuzzleSO.h"
#include "core/GameplayData.h"
#include "core/WordListFile.h"
#include "platform/io/FileIO.h"
#include "platform/io/JsonText.h"
#include "platform/io/LogCapture.h"
#include "platform/io/Paths.h"
#include "storage/SaveFiles.h"
#include "support/ScratchFolder.h"

using Tessory::Data::DailyCalendar;
using Tessory::Data::DailyPuzzleSO;
using Tessory::Data::DailyResult;
using Tessory::Data::DayRanges;
namespace fs = std::filesystem;
using Tessory::Data::WordListFile;
using namespace std::chrono;

namespace {

// Builds a UTC time: sys_days is midnight UTC of the date and the rest is added on top, so no
// local time zone can shift a case to another day.
sys_seconds At(int p_year, unsigned p_month, unsigned p_day, int p_hour = 0, int p_minute = 0,
               int p_second = 0) {
    return sys_days{year{p_year} / month{p_month} / day{p_day}} + hours{p_hour} + minutes{p_minute} +
           seconds{p_second};
}

TEST(DailyCalendarTest, NumbersCountUtcDaysFromTheFirstDay) {
    // untilNext is in seconds, counted to the next UTC midnight.
    struct Case {
        sys_seconds at;
        int number;
        long long untilNext;
    };
    // 14 March 2025 is day 31 + 28 + 14 = 73, and at 09:00 there are 15 hours left. 1 January 2026
    // follows the 365 days of 2025, so it is 366. Times before the first day stay at number 1 but
    // still count down to their own midnight.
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
    // 15 * 3600 + 4 * 60 + 9 is 54249 seconds. Each part is padded to two digits, so the text
    // keeps its width down to zero.
    EXPECT_EQ(DailyCalendar::Countdown(15 * 3600 + 4 * 60 + 9), "15:04:09");
    EXPECT_EQ(DailyCalendar::Countdown(0), "00:00:00");
}

TEST(DailyCalendarTest, AListNoLongerThanTheRepeatGapComesInItsOwnOrderAgainAndAgain) {
    const std::vector<std::string> words{"ADIEU", "BRINE", "CHOMP"};
    // With three words, puzzle 4 is index (4 - 1) % 3 = 0 and starts the list over, and 3001 lands
    // there too. Numbers below 1 are expected to give the first word instead of indexing before
    // the list.
    const std::pair<int, const char*> cases[] = {
        {1, "ADIEU"}, {3, "CHOMP"}, {4, "ADIEU"}, {0, "ADIEU"}, {-5, "ADIEU"}, {3001, "ADIEU"},
    };
    for (const auto& [number, word] : cases) {
        EXPECT_EQ(DailyCalendar::WordOf(number, words), word) << number;
    }
    // An empty list has no word to give, and the result must be an empty string, not a division by
    // a size of zero.
    EXPECT_EQ(DailyCalendar::WordOf(5, {}), "");
}

// The words of passes 0 to p_passes - 1, one list per pass.
std::vector<std::vector<std::string>> Passes(const std::vector<std::string>& p_words, int p_gap,
                                             int p_passes) {
    // Puzzle numbers start at 1, so number - 1 is divided by the size: with 12 words, numbers 1 to
    // 12 fall into pass 0 and 13 into pass 1. An empty word list leaves the loop without a step,
    // so the division never sees zero.
    std::vector<std::vector<std::string>> passes(static_cast<std::size_t>(p_passes));
    const int size = static_cast<int>(p_words.size());
    for (int number = 1; number <= size * p_passes; ++number) {
        passes[static_cast<std::size_t>((number - 1) / size)].push_back(
            DailyCalendar::WordOf(number, p_words, p_gap));
    }
    return passes;
}

// The index in the name makes each word distinct and shows its place in the first pass, so a
// failure message tells where a word came from.
std::vector<std::string> NumberedWords(int p_count) {
    std::vector<std::string> words;
    for (int i = 0; i < p_count; ++i) {
        words.push_back("W" + std::to_string(i));
    }
    return words;
}

TEST(DailyCalendarTest, LaterPassesReorderTheListAndNoWordComesBackWithinTheGap) {
    struct Case {
        int size;
        int gap;
    };
    // Each list is longer than its gap, which is what allows reordering. The small sizes leave
    // little room between the two, and the last one uses the gap the game itself takes by default.
    const Case cases[] = {{12, 8}, {40, 30}, {100, 40}, {1932, DailyCalendar::MIN_REPEAT_DAYS}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.size) + " words, gap " + std::to_string(c.gap));
        const std::vector<std::string> words = NumberedWords(c.size);
        // The long list gets fewer passes because the whole sequence is generated twice for each
        // case: five passes of 1932 words are already 9660 calls.
        const auto passes = Passes(words, c.gap, c.size > 1000 ? 5 : 12);
        EXPECT_EQ(passes[0], words) << "the first pass is the list's own order";
        // Kept across the passes and not cleared between them, since the risk lies at the
        // boundary: a word late in one pass could come early in the next.
        std::map<std::string, int> lastDay;
        int day = 0;
        for (std::size_t p = 0; p < passes.size(); ++p) {
            // Comparing sorted copies shows both a missing and a doubled word, whatever order the
            // pass has.
            std::vector<std::string> sorted = passes[p];
            std::sort(sorted.begin(), sorted.end());
            std::vector<std::string> expected = words;
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(sorted, expected) << "pass " << p << " holds every word once";
            if (p > 0) {
                EXPECT_NE(passes[p], passes[p - 1]) << "pass " << p << " has an order of its own";
            }
            for (const std::string& word : passes[p]) {
                ++day;
                if (const auto it = lastDay.find(word); it != lastDay.end()) {
                    // For 12 words and gap 8, the word of day 12 closes pass 0 and may return on
                    // day 20 at the earliest, the eighth day of pass 1. The assertion ends the
                    // test at the first breach, so one bad order does not flood the output.
                    ASSERT_GE(day - it->second, c.gap) << word << " on day " << day;
                }
                lastDay[word] = day;
            }
        }
        // The same arguments give the same word, whatever was asked before.
        EXPECT_EQ(Passes(words, c.gap, static_cast<int>(passes.size())), passes);
    }
}

TEST(DailyCalendarTest, ThePassesAreTheSameOnEveryPlatformAndVersion) {
    // Every player of a day must get the same word: these follow from the fixed mixer, and a
    // change here would change the puzzles of every player after the first pass.
    const std::vector<std::string> words = NumberedWords(40);
    // The numbers sit on the edges of passes of 40: 1 and 40 bound the first, 41 and 80 the
    // second, 81 opens the third, 200 closes the fifth and 4001 opens the pass with index 100. 57
    // is a sample from the middle.
    const std::pair<int, const char*> cases[] = {
        {1, "W0"}, {40, "W39"}, {41, "W1"}, {57, "W16"}, {80, "W35"}, {81, "W1"}, {200, "W39"}, {4001, "W2"},
    };
    for (const auto& [number, word] : cases) {
        // The gap of 30 is given explicitly, because the order depends on it; these expected words
        // therefore do not move if the default gap changes.
        EXPECT_EQ(DailyCalendar::WordOf(number, words, 30), word) << number;
    }
}

// Reads one shipped list in file order, which matters because the first pass follows it. An
// unplayable word is reported but kept, so that a single bad line does not hide the findings of
// the caller.
std::vector<std::string> ShippedList(const char* p_folder) {
    std::vector<std::string> words;
    for (std::string& word :
         WordListFile::ReadUpperCaseLines(engine::Paths::StreamingAssetsPath() / p_folder / "English.txt")) {
        EXPECT_TRUE(WordListFile::IsPlayableWord(word)) << p_folder << ": " << word;
        words.push_back(std::move(word));
    }
    return words;
}

TEST(DailyCalendarTest, TheShippedDailyWordsAreLevelWordsForFiveYearsWithoutARepeat) {
    const std::vector<std::string> daily = ShippedList("DailyDatabase");
    const std::vector<std::string> levels = ShippedList("LevelsDatabase");
    // The sets serve for lookups and for finding duplicates: a word listed twice makes the set
    // smaller than the list.
    const std::set<std::string> pool(daily.begin(), daily.end());
    const std::set<std::string> levelWords(levels.begin(), levels.end());
    EXPECT_EQ(pool.size(), daily.size()) << "no word twice in the list";
    // A pass uses each word once, so a list shorter than the gap could not keep a word away that
    // long. The rest of the test would mean nothing then, hence the fatal assertion.
    ASSERT_GE(pool.size(), static_cast<std::size_t>(DailyCalendar::MIN_REPEAT_DAYS));
    // The level words are the lemmas of common size that a player knows; rarer words of the
    // big lists are no answer.
    for (const std::string& word : daily) {
        EXPECT_TRUE(levelWords.count(word) == 1) << word << " is no level word";
    }
    for (const char* rare :
         {"NITER", "AQUAE", "NOVAE", "NIMBI", "OSIER", "MILCH", "THRUM", "CALIF", "AGISM"}) {
        EXPECT_EQ(pool.count(rare), 0u) << rare;
    }
    EXPECT_NE(daily, levels) << "the daily puzzle does not follow the levels";

    // From puzzle 1 over four passes, as the game takes them.
    const int size = static_cast<int>(daily.size());
    std::map<std::string, int> lastNumber;
    // Starts above any real distance, as two numbers in 1 to size * 4 differ by at most size * 4 -
    // 1. The first repeat therefore always replaces it.
    int shortest = size * 4;
    std::vector<std::vector<std::string>> passes(4);
    for (int number = 1; number <= size * 4; ++number) {
        // No gap is passed here, so the default applies.
        const std::string word = DailyCalendar::WordOf(number, daily);
        if (const auto it = lastNumber.find(word); it != lastNumber.end()) {
            shortest = std::min(shortest, number - it->second);
        }
        lastNumber[word] = number;
        passes[static_cast<std::size_t>((number - 1) / size)].push_back(word);
    }
    EXPECT_GE(shortest, DailyCalendar::MIN_REPEAT_DAYS) << "days between two puzzles of one word";
    for (std::size_t p = 1; p < passes.size(); ++p) {
        EXPECT_NE(passes[p], passes[p - 1]) << "the order changes after the list is used up";
        // Each pass has as many entries as the list has words, so holding the same set as the pool
        // means that each word comes exactly once.
        EXPECT_EQ(std::set<std::string>(passes[p].begin(), passes[p].end()), pool);
    }
}

// Gives each test an empty scratch folder, in which SaveFiles finds the record under Data, and a
// fresh record. Finish saves by itself: tests load a second record right after it without calling
// SaveData.
class DailyPuzzleSOTest : public ::testing::Test {
protected:
    fivefold_test::ScratchFolder data{true};
    DailyPuzzleSO record;

    // Makes a finished day that took p_rows guesses. The guesses never spell the word, even for a
    // win, so the tests rely on the won flag and the number of rows: a win with the default three
    // rows counts in distribution[2].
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
    // Day 13 is missing, so the win on day 14 begins a new run of 1 while the best stays at 3. The
    // loss on day 15 sets the streak to 0, and 16 and 17 build it up to 2.
    const Step steps[] = {
        {10, true, 1, 1},  {11, true, 2, 2}, {12, true, 3, 3}, {14, true, 1, 3}, // a day missed
        {15, false, 0, 3},                                                       // a loss
        {16, true, 1, 3},  {17, true, 2, 3},
    };
    for (const Step& step : steps) {
        record.Finish(Result(step.number, step.won));
        EXPECT_EQ(record.StreakOn(step.number), step.streak) << "day " << step.number;
        EXPECT_EQ(record.daily.statistics.maxStreak, step.best) << "day " << step.number;
    }
    EXPECT_EQ(record.daily.statistics.played, 7);
    EXPECT_EQ(record.daily.statistics.wins, 6);
    EXPECT_EQ(record.daily.statistics.distribution[2], 6) << "every win took three rows";

    // The second result for day 17 is a loss on purpose: if it replaced the win, the stored result
    // and the streak below would both change.
    record.Finish(Result(17, false));
    EXPECT_EQ(record.daily.statistics.played, 7) << "a finished day is never finished again";
    EXPECT_TRUE(record.ResultOf(17)->won);

    EXPECT_EQ(record.StreakOn(17), 2);
    EXPECT_EQ(record.StreakOn(18), 2) << "today not played yet: yesterday's streak still stands";
    EXPECT_EQ(record.StreakOn(19), 0) << "a day went by without a win";
    EXPECT_EQ(record.StreakOn(16), 2) << "a clock set back still sees the run that holds the day";
    EXPECT_EQ(record.StreakOn(15), 0) << "lost that day";
}

// The streak follows the days won, whatever order they were played in (a clock set back or
// ahead between two games).
TEST_F(DailyPuzzleSOTest, TheStreakComesFromTheDaysNotTheOrderTheyWerePlayed) {
    struct Case {
        const char* why;
        std::vector<std::pair<int, bool>> played; // in this order
        int today;
        int streak;
        int best;
    };
    // In the joining case, days 1, 2 and 4, 5 are two runs of 2 until day 3 makes them one run of
    // 5. Today is 6 and not played, so the run ending yesterday still counts. With day 2 lost
    // instead of won, days 1 and 3 remain runs of 1.
    const Case cases[] = {
        {"an earlier day won after a later one", {{10, true}, {12, true}, {11, true}}, 12, 3, 3},
        {"the gap filled in joins two runs",
         {{1, true}, {2, true}, {4, true}, {5, true}, {3, true}},
         6,
         5,
         5},
        {"a later day first, then back to today", {{20, true}, {21, true}, {19, true}}, 19, 3, 3},
        {"a loss filled in keeps the runs apart", {{1, true}, {3, true}, {2, false}}, 3, 1, 1},
        {"today not played: yesterday's run stands", {{7, true}, {8, true}}, 9, 2, 2},
        {"a day without a win ends it", {{7, true}, {8, true}}, 10, 0, 2},
        {"lost today", {{7, true}, {8, false}}, 8, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // A new record for each case starts without days, and its first Finish replaces the file
        // the case before left behind.
        DailyPuzzleSO days;
        for (const auto& [number, won] : c.played) {
            days.Finish(Result(number, won));
        }
        EXPECT_EQ(days.StreakOn(c.today), c.streak);
        EXPECT_EQ(days.daily.statistics.maxStreak, c.best);
        // Loading into a separate object proves that the file carries enough to work out the
        // streak, not just the memory of the record that played.
        DailyPuzzleSO read;
        ASSERT_TRUE(Tessory::Data::SaveFiles::LoadFromFile(read));
        EXPECT_EQ(read.StreakOn(c.today), c.streak) << "the same after a restart";
        EXPECT_EQ(read.daily.statistics.maxStreak, c.best);
    }
}

// Sixty-one days won with the clock ahead: today's puzzle has lost its rows (only sixty are
// kept), and it is still finished, counted once, and inside the streak.
TEST_F(DailyPuzzleSOTest, EveryFinishedDayStaysFinishedBeyondTheResultsKept) {
    // Days 100 to 160 are 61 results, so the oldest, day 100, is the one dropped when sixty are
    // kept.
    for (int day = 100; day <= 160; ++day) {
        record.Finish(Result(day, true));
    }
    DailyPuzzleSO read;
    ASSERT_TRUE(Tessory::Data::SaveFiles::LoadFromFile(read));
    EXPECT_EQ(read.ResultOf(100), nullptr) << "its rows are gone";
    EXPECT_TRUE(read.IsFinished(100));
    // Day 100 has no stored result any more, so only the set of finished days can stop this from
    // being counted as a 62nd game.
    read.Finish(Result(100, true));
    EXPECT_EQ(read.daily.statistics.played, 61);
    EXPECT_EQ(read.daily.statistics.wins, 61);
    // The run from 100 to 160 holds the day asked for and is counted whole, including the days
    // after it.
    EXPECT_EQ(read.StreakOn(100), 61);
    // The days on either side of the run must stay open, so remembering it as a range has not
    // widened it.
    EXPECT_FALSE(read.IsFinished(99));
    EXPECT_FALSE(read.IsFinished(161));
}

// A record of an earlier build: sixty results and the figures, no finished days.
TEST_F(DailyPuzzleSOTest, AnOlderRecordHasItsFinishedDaysMadeFromItsResultsAndStreak) {
    // finished and open list sample days to probe, not the full sets. A lostDay of 0 means that no
    // stored result is a loss.
    struct Case {
        const char* why;
        int played;
        int streak;
        std::vector<int> finished;
        std::vector<int> open;
        int lostDay;
    };
    // Results for days 31 to 90, won but the lost day; the last win is day 90.
    const Case cases[] = {
        {"results were dropped: the days before the oldest count as finished",
         75,
         40,
         {1, 30, 31, 50, 90},
         {91},
         50},
        {"nothing dropped: the days before are open", 60, 40, {31, 50, 90}, {30, 1, 91}, 50},
        {"a streak longer than the results kept reaches back", 95, 75, {1, 16, 30, 90}, {91}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        nlohmann::ordered_json results = nlohmann::ordered_json::array();
        for (int day = 31; day <= 90; ++day) {
            results.push_back({{"number", day},
                               {"word", "ADIEU"},
                               {"guesses", {"CRANE", "ADIEU"}},
                               {"won", day != c.lostDay}});
        }
        // The finishedDays and wonDays entries are left out, which makes the load derive both from
        // the results and the figures. The wins all stand in the two-row place to agree with the
        // two guesses of each result.
        const nlohmann::ordered_json old = {{"puzzleNumber", 90},
                                            {"results", results},
                                            {"statistics",
                                             {{"played", c.played},
                                              {"wins", c.played - 1},
                                              {"currentStreak", c.streak},
                                              {"maxStreak", c.streak},
                                              {"lastWonNumber", 90},
                                              {"hardModeWins", 0},
                                              {"distribution", {0, c.played - 1, 0, 0, 0, 0}}}}};
        engine::FileIO::WriteAtomic(data / "Data" / "DailyPuzzleSO.qdat.dev", engine::JsonText::Compact(old));
        DailyPuzzleSO read;
        ASSERT_TRUE(Tessory::Data::SaveFiles::LoadFromFile(read));
        for (const int day : c.finished) {
            EXPECT_TRUE(read.IsFinished(day)) << day;
        }
        for (const int day : c.open) {
            EXPECT_FALSE(read.IsFinished(day)) << day;
        }
        EXPECT_EQ(read.StreakOn(90), c.streak);
        EXPECT_EQ(read.StreakOn(91), c.streak) << "today not played yet";
        EXPECT_EQ(read.daily.statistics.played, c.played) << "the figures are kept";
        // Finishing day 90 again with a loss must change nothing: its finished state was derived,
        // yet it protects the day like a recorded one.
        read.Finish(Result(90, false));
        EXPECT_EQ(read.daily.statistics.played, c.played) << "a finished day is not counted again";
    }
}

// A player who misses every other day for years, and a clock thrown far ahead: the sets
// stay within their bounds, the file small, and a finished day is never open again.
TEST_F(DailyPuzzleSOTest, TheFinishedDaysStayBoundedAndNoneIsLost) {
    std::vector<int> days;
    nlohmann::ordered_json runs = nlohmann::ordered_json::array();
    // Odd days only, so no two touch: 2001 runs of a single day each, the worst shape for a set
    // stored as runs.
    for (int day = 1; day <= 4001; day += 2) {
        days.push_back(day);
        runs.push_back({day, day});
    }
    // Starting from the JSON of an empty record keeps the remaining fields valid, so only the two
    // sets are unusual. Each run is written as its first and last day.
    auto json = record.WriteJson();
    json["finishedDays"] = runs;
    json["wonDays"] = runs;
    engine::FileIO::WriteAtomic(data / "Data" / "DailyPuzzleSO.qdat.dev", engine::JsonText::Compact(json));
    DailyPuzzleSO playing;
    ASSERT_TRUE(Tessory::Data::SaveFiles::LoadFromFile(playing));
    // None of these days touches an existing run, so each adds one more to sets that are already
    // crowded. The last is the highest number a range accepts.
    for (const int day : {4003, 4007, DayRanges::MAX_NUMBER}) {
        playing.Finish(Result(day, true));
        days.push_back(day);
    }
    const std::string text = engine::FileIO::ReadAll(data / "Data" / "DailyPuzzleSO.qdat.dev");
    EXPECT_LT(text.size(), 32u * 1024) << "a few kilobytes, far below what a load refuses";
    DailyPuzzleSO read;
    ASSERT_TRUE(Tessory::Data::SaveFiles::LoadFromFile(read));
    EXPECT_LE(read.daily.finished.RunCount(), DailyPuzzleSO::MAX_RUNS);
    EXPECT_LE(read.daily.won.RunCount(), DailyPuzzleSO::MAX_RUNS);
    // Bounding the number of runs may not reopen a day that was played. Only that direction is
    // checked for the old days; the newest runs and gaps are checked for exactness below.
    for (const int day : days) {
        ASSERT_TRUE(read.IsFinished(day)) << day;
    }
    EXPECT_EQ(read.StreakOn(4003), 1) << "the newest runs are exact";
    EXPECT_FALSE(read.IsFinished(4005)) << "so are the newest gaps";
    EXPECT_EQ(read.StreakOn(4004), 1) << "today open, yesterday not played: the run before it";
    // Reading and writing again must give the same bytes, so repeated starts of the game do not
    // alter the record step by step.
    EXPECT_EQ(engine::JsonText::Compact(read.WriteJson()), text) << "what is read is what was written";
}

// The counts stop at the bound of the progress, all of them at once, and the file the game
// writes there is one it reads back.
TEST_F(DailyPuzzleSOTest, TheCountsStopAtTheirBoundAndReadBack) {
    constexpr int M = Tessory::Data::GameplayData::MAX_AMOUNT;
    constexpr int BIG = std::numeric_limits<int>::max();
    struct Case {
        const char* why;
        int played;
        int wins;
        bool won;
        int playedAfter;
        int winsAfter;
    };
    // M - 1 plus one win gives M for played and wins alike. At M a further game changes no count,
    // not even the wins of the loss case, which stay at 7 although they are far from the bound.
    const Case cases[] = {
        {"a win reaches the bound", M - 1, M - 1, true, M, M},
        {"a win at the bound is not counted", M, M, true, M, M},
        {"a loss at the bound is not counted", M, 7, false, M, 7},
        {"a loss reaches the bound", M - 1, 7, false, M, 7},
        {"a file beyond the bound reads as the bound", BIG, BIG, true, M, M},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        DailyPuzzleSO start;
        // The figures are set directly, without results behind them, as playing up to the bound
        // would take far too many days. The wins go to the three-row place because Result makes
        // three-row games.
        start.daily.statistics.played = c.played;
        start.daily.statistics.wins = c.wins;
        start.daily.statistics.hardModeWins = c.wins;
        start.daily.statistics.distribution = {0, 0, c.wins, 0, 0, 0};
        start.SaveData();
        DailyPuzzleSO playing;
        ASSERT_TRUE(Tessory::Data::SaveFiles::LoadFromFile(playing));
        DailyResult result = Result(5, c.won);
        // A hard mode win has to raise hardModeWins together with wins, so one expected number
        // serves for both.
        result.hardMode = true;
        playing.Finish(result);
        DailyPuzzleSO read;
        ASSERT_TRUE(Tessory::Data::SaveFiles::LoadFromFile(read)) << "what the game wrote reads back";
        const auto& stats = read.daily.statistics;
        EXPECT_EQ(stats.played, c.playedAfter);
        EXPECT_EQ(stats.wins, c.winsAfter);
        EXPECT_EQ(stats.hardModeWins, c.winsAfter);
        EXPECT_EQ(stats.distribution[2], c.winsAfter) << "the rows agree with the wins";
        EXPECT_TRUE(read.IsFinished(5)) << "counted or not, the day is finished";
        // The streak comes from the days won and not from the counts, so a win that no longer fits
        // the counts still makes a streak of 1.
        EXPECT_EQ(read.StreakOn(5), c.won ? 1 : 0);
    }
}

// The game writes a few kilobytes; a record of megabytes is damage: set aside unread.
TEST_F(DailyPuzzleSOTest, ARecordFarBeyondWhatTheGameWritesIsSetAside) {
    record.Finish(Result(3, true));
    const fs::path file = data / "Data" / "DailyPuzzleSO.qdat.dev";
    std::string huge = engine::FileIO::ReadAll(file);
    // The padding goes in before the closing brace, so the text is still valid JSON and its size
    // is the only reason to refuse it. The padding alone is MAX_FILE_BYTES long, which puts the
    // whole file over the limit.
    huge.insert(huge.size() - 1, ",\"pad\":\"" + std::string(DailyPuzzleSO::MAX_FILE_BYTES, 'x') + "\"");
    engine::FileIO::WriteAtomic(file, huge);
    // Has to exist before the load, whose messages it collects.
    engine::LogCapture log;
    DailyPuzzleSO read;
    EXPECT_FALSE(Tessory::Data::SaveFiles::LoadFromFile(read));
    EXPECT_FALSE(read.IsFinished(3)) << "defaults";
    EXPECT_TRUE(log.AnyContains("[DataManager] Unreadable save file DailyPuzzleSO.qdat.dev moved aside"));
    EXPECT_TRUE(log.AnyContains("is larger than"));
    EXPECT_FALSE(fs::exists(file));
}

TEST_F(DailyPuzzleSOTest, KeepsTheNewestResultsWrittenAndReadBackWhole) {
    // Of 70 days the newest 60 remain, so the oldest kept is 70 - 60 + 1 = 11.
    for (int day = 1; day <= 70; ++day) {
        record.Finish(Result(day, true));
    }
    ASSERT_EQ(record.daily.results.size(), DailyPuzzleSO::MAX_RESULTS);
    EXPECT_EQ(record.daily.results.front().number, 11);
    EXPECT_EQ(record.daily.statistics.played, 70) << "statistics keep every day";

    DailyPuzzleSO read;
    // Goes through JSON in memory without a file, then compares the text of both records, which
    // covers each written field at once.
    read.ReadJson(record.WriteJson());
    EXPECT_EQ(engine::JsonText::Compact(read.WriteJson()), engine::JsonText::Compact(record.WriteJson()));

    // A bad field anywhere leaves the record as it was.
    auto bad = record.WriteJson();
    bad["statistics"]["wins"] = "many";
    DailyPuzzleSO untouched;
    // A value unlike the default, so that a reset to defaults would be noticed as well as a partly
    // applied read.
    untouched.daily.puzzleNumber = 5;
    EXPECT_ANY_THROW(untouched.ReadJson(bad));
    EXPECT_EQ(untouched.daily.puzzleNumber, 5);
    EXPECT_TRUE(untouched.daily.results.empty());
    // Taken afresh so that the wins are valid again and levelWord is the only bad field.
    bad = record.WriteJson();
    bad["levelWord"] = 7;
    EXPECT_ANY_THROW(untouched.ReadJson(bad));
    EXPECT_TRUE(untouched.daily.results.empty()) << "the board's half checked before the daily half lands";
}

TEST_F(DailyPuzzleSOTest, AResultThatCannotBeDrawnStaysAFinishedDayAndNumbersStayPositive) {
    auto json = record.WriteJson();
    // Day 9 has a guess of 5000 letters and day 10 is normal, which shows that one bad result
    // costs only its own guesses and not its neighbour.
    json["results"] = nlohmann::ordered_json::array(
        {{{"number", 9}, {"word", "ADIEU"}, {"guesses", {std::string(5000, 'A')}}, {"won", true}},
         {{"number", 10}, {"word", "ADIEU"}, {"guesses", {"CRANE", "ADIEU"}}, {"won", true}}});
    // These values have the right type but are out of range or too short, so they are repaired
    // instead of refused: -4 becomes 0 and the two-entry distribution comes back with six.
    json["statistics"]["played"] = -4;
    json["statistics"]["distribution"] = {1, 2};
    record.ReadJson(json);
    // Fatal because the next line reads through the pointer.
    ASSERT_NE(record.ResultOf(9), nullptr) << "still finished: not played again";
    EXPECT_TRUE(record.ResultOf(9)->guesses.empty());
    EXPECT_EQ(record.ResultOf(10)->guesses.size(), 2u);
    EXPECT_EQ(record.daily.statistics.played, 0);
    EXPECT_EQ(record.daily.statistics.distribution.size(), 6u);
}

} // namespace
