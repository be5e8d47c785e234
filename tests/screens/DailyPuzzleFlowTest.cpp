/*
 * Plays the daily puzzle through the screens, from the dashboard card to the board, the result
 * pop-up and the shared text, and checks what is kept when the player leaves, restarts or changes
 * the date. A manual wall clock decides which puzzle is today's, and it moves on as the world
 * runs. Most checks read labels and the screen queue; a few tests write to the daily record to set
 * up a state that play alone would not give. Changes to the record are saved before Restart(),
 * because the restarted game has to find them there.
 */
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "core/DailyCalendar.h"
#include "core/DailyPuzzleManager.h"
#include "core/GameSettings.h"
#include "core/LevelsDatabaseSO.h"
#include "platform/io/Clipboard.h"
#include "platform/io/WallClock.h"
#include "screens/PlaySceneTest.h"
#include "screens/Toast.h"

using Tessory::Managers::DailyPuzzleManager;
using Tessory::Managers::Toast;

namespace fivefold_test {
namespace {

// The test world's clock stands at 2025-03-14 09:00 UTC: daily puzzle 73.
constexpr int TODAY = 73;

// Each test begins on the dashboard at level 4 with 300 coins and 1000 intelligence, values the
// tests later compare with to show that the daily puzzle left them alone.
class DailyPuzzleFlowTest : public PlaySceneTest {
protected:
    void SetUp() override {
        // The clipboard is shared by the whole process, so text copied in an earlier test must not
        // be left for this one to read.
        engine::Clipboard::Reset();
        StartAt(4, 300, 1000);
        world.Seconds(0.5);
    }
    // Looked up at each call and not kept, so that a test does not hold on to a manager from
    // before a Restart().
    static DailyPuzzleManager& Daily() { return *DailyPuzzleManager::Instance(); }
    std::string Card() const { return world.Label("DailyTitle") + " " + world.Label("DailyState"); }
    // Ends on the board or, for a finished puzzle, on the result pop-up, so callers check Queue()
    // themselves.
    void OpenDaily() {
        ASSERT_TRUE(world.Tap("DailyButton"));
        world.Seconds(1.0);
    }
    void Leave() {
        ASSERT_TRUE(world.Tap("BackButton"));
        world.Seconds(1.0);
    }
    // The day is a day of March 2025 and the hour is UTC: SetClock(13, 20) is 13 March, 20:00.
    static void SetClock(int p_day, int p_hour) {
        using namespace std::chrono;
        engine::WallClock::SetManual(sys_days{year{2025} / 3 / p_day} + hours{p_hour});
    }
    // 09:00 UTC on the day of that puzzle.
    static void SetPuzzleDay(int p_number) {
        using namespace std::chrono;
        // Numbers start at 1 on FIRST_DAY, hence the minus one: puzzle 73 lies 72 days after it.
        engine::WallClock::SetManual(Tessory::Data::DailyCalendar::FIRST_DAY + days{p_number - 1} + hours{9});
    }
    // Opens the day's puzzle from the dashboard, wins it in one row and closes the result.
    void WinTodaysPuzzle() {
        ASSERT_TRUE(world.Tap("DailyButton"));
        world.Seconds(1.0);
        // A day already finished would open the result pop-up instead of the board, so this also
        // shows that the puzzle was still open.
        ASSERT_EQ(Queue(), "GameScreen");
        world.Guess(LevelWord());
        world.Seconds(1.5);
        ASSERT_EQ(Queue(), "DashboardScreen,DailyResultScreen");
        ASSERT_TRUE(world.Tap("CloseDailyResultButton"));
        world.Seconds(0.5);
    }
};

// Follows one puzzle through its whole life. The steps build on each other: the wrong row and the
// two letters typed here are what the restart must bring back, and they make the later result two
// rows long.
TEST_F(DailyPuzzleFlowTest, PlayedLeftRestoredFinishedSharedAndNotReplayable) {
    EXPECT_EQ(Card(), "DAILY #73 PLAY");
    OpenDaily();
    EXPECT_EQ(Queue(), "GameScreen");
    EXPECT_EQ(world.Label("LevelLabel"), "DAILY #73");
    const std::string word = LevelWord();
    EXPECT_EQ(word, Daily().WordOf(TODAY));
    EXPECT_EQ(world.Find("HintButton"), nullptr) << "no hints in the daily puzzle";
    EXPECT_EQ(world.Find("SkipButton"), nullptr) << "no skip for an ad";
    EXPECT_EQ(world.FindIn("GameScreen", "CoinsGroup"), nullptr) << "no coins to win or spend";

    // Played, then left halfway: no interstitial on the way out.
    const std::string wrong = WrongWord();
    world.Guess(wrong);
    world.Type(word.substr(0, 2));
    Leave();
    EXPECT_FALSE(world.IsAdShown());
    EXPECT_EQ(Queue(), "DashboardScreen");
    EXPECT_EQ(Card(), "DAILY #73 CONTINUE");

    // Restored after a restart.
    world.Restart();
    world.Seconds(0.5);
    OpenDaily();
    EXPECT_EQ(RowLetters(0), wrong);
    EXPECT_NE(RowStates(0).find_first_not_of('B'), std::string::npos) << "the judged row flips again";
    EXPECT_EQ(RowLetters(1), word.substr(0, 2));
    EXPECT_EQ(Board().CurrentRow(), 1);

    // Finished: the result over the dashboard, no coins, no intelligence, no level.
    world.Type(word.substr(2));
    // The first two letters came back with the saved board, so three more complete the word.
    ASSERT_TRUE(world.Tap("SubmitButton"));
    world.Seconds(2.5);
    EXPECT_EQ(Queue(), "DashboardScreen,DailyResultScreen");
    EXPECT_EQ(world.Label("DailyResultScreen/ScreenObject/Card/Title"), "DAILY #73");
    EXPECT_EQ(world.Label("Outcome"), "Solved in 2/6");
    EXPECT_EQ(world.Label("Statistics"), "Played 1   Won 100%   Streak 1   Best 1");
    // From 09:00 to midnight is 15:00:00. The waits up to here add up to 6.5 seconds and the
    // typing brings it past seven, so changing a wait above changes this text.
    EXPECT_EQ(world.Label("Countdown"), "NEXT PUZZLE IN 14:59:53")
        << "09:00:07 after the opening and the rows";
    world.Seconds(1.0);
    EXPECT_EQ(world.Label("Countdown"), "NEXT PUZZLE IN 14:59:52") << "ticks each second";
    EXPECT_EQ(Progress().Coins(), 300);
    EXPECT_EQ(Progress().Intelligence(), 1000);
    EXPECT_EQ(Progress().CurrentLevel(), 4);

    // Shared.
    ASSERT_TRUE(world.Tap("ShareButton"));
    world.Frames(2);
    const std::string shared = engine::Clipboard::Text();
    // rfind() with position 0 looks at the very beginning alone, so 0 means the text starts with
    // this line.
    EXPECT_EQ(shared.rfind("Fivefold Daily 73 2/6\n", 0), 0u) << shared;
    // Two line breaks make three lines: the heading and one line for each of the two rows.
    EXPECT_EQ(std::count(shared.begin(), shared.end(), '\n'), 2) << "a level's form: no blank line";
    EXPECT_EQ(shared.substr(shared.rfind('\n') + 1), "\U0001F7E9\U0001F7E9\U0001F7E9\U0001F7E9\U0001F7E9")
        << "the winning row";
    EXPECT_EQ(Toast::Instance()->CurrentText(), "Copied");

    // Not replayable: the card leads to the result, also with the clock set back and forth
    // and after a restart.
    ASSERT_TRUE(world.Tap("CloseDailyResultButton"));
    world.Seconds(0.5);
    EXPECT_EQ(Card(), "DAILY #73 DONE \u2713");
    SetClock(13, 20);
    world.Restart();
    world.Seconds(0.5);
    EXPECT_EQ(Card(), "DAILY #72 PLAY") << "yesterday is another puzzle";
    // Late in the evening of the same UTC day, so the puzzle is still number 73 and its result
    // must be found again.
    SetClock(14, 23);
    world.Restart();
    world.Seconds(0.5);
    EXPECT_EQ(Card(), "DAILY #73 DONE \u2713");
    OpenDaily();
    EXPECT_EQ(Queue(), "DashboardScreen,DailyResultScreen");
    EXPECT_EQ(world.Label("Outcome"), "Solved in 2/6");

    // The level was never touched.
    ASSERT_TRUE(world.Tap("CloseDailyResultButton"));
    world.Seconds(0.5);
    PlayFromDashboard();
    EXPECT_EQ(world.Label("LevelLabel"), "LEVEL 4");
    EXPECT_EQ(RowLetters(0), "");
    EXPECT_NE(world.Find("HintButton"), nullptr) << "the level has its hints and coins back";
    EXPECT_NE(world.FindIn("GameScreen", "CoinsGroup"), nullptr);
}

// Today won, then sixty more days with the clock ahead, then the real date again: today's
// puzzle stays done although its rows are no longer kept, nothing is counted twice and the
// streak holds every day won.
TEST_F(DailyPuzzleFlowTest, ADayFinishedStaysFinishedAfterSixtyDaysPlayedWithTheClockAhead) {
    WinTodaysPuzzle();
    for (int day = TODAY + 1; day <= TODAY + 60; ++day) {
        // The date jumps without a restart, so the open dashboard has to lead to the new day's
        // puzzle on the next tap.
        SetPuzzleDay(day);
        WinTodaysPuzzle();
    }
    SetPuzzleDay(TODAY);
    world.Restart();
    world.Seconds(0.5);
    EXPECT_EQ(Card(), "DAILY #73 DONE \u2713");
    OpenDaily();
    EXPECT_EQ(Queue(), "DashboardScreen,DailyResultScreen") << "not played again";
    // With the rows gone the number of guesses is unknown, so the text falls back from "Solved in
    // 1/6" to a plain word. The statistics still count today and the sixty days after it, 61 in
    // all.
    EXPECT_EQ(world.Label("Outcome"), "Finished");
    EXPECT_EQ(world.Label("Statistics"), "Played 61   Won 100%   Streak 61   Best 61");
}

// The clock set back after a win: the earlier days won join the run.
TEST_F(DailyPuzzleFlowTest, DaysWonWithTheClockSetBackJoinTheStreak) {
    // The days are won in the order 73, 71, 72. The first two are not neighbours; the third closes
    // the gap and makes a run of three.
    WinTodaysPuzzle();
    SetPuzzleDay(TODAY - 2);
    WinTodaysPuzzle();
    SetPuzzleDay(TODAY - 1);
    world.Restart();
    world.Seconds(0.5);
    EXPECT_EQ(Card(), "DAILY #72 PLAY");
    OpenDaily();
    world.Guess(LevelWord());
    world.Seconds(1.5);
    EXPECT_EQ(world.Label("Statistics"), "Played 3   Won 100%   Streak 3   Best 3");
    SetPuzzleDay(TODAY);
    world.Restart();
    world.Seconds(0.5);
    OpenDaily();
    EXPECT_EQ(world.Label("Outcome"), "Solved in 1/6");
    // Opening a finished day shows its result without counting it a second time.
    EXPECT_EQ(world.Label("Statistics"), "Played 3   Won 100%   Streak 3   Best 3");
}

TEST_F(DailyPuzzleFlowTest, TheBannerOfTheLevelIsGoneWhileTheDailyIsPlayed) {
    PlayFromDashboard();
    world.Seconds(3);
    ASSERT_NE(world.Find("HouseAdsBanner"), nullptr) << "a level shows the banner";
    Leave();
    // Leaving a level, unlike leaving the daily puzzle, brings up an ad, which has to be dealt
    // with before the card is tapped.
    world.WatchAd();
    world.Seconds(1);
    OpenDaily();
    EXPECT_EQ(world.Label("LevelLabel"), "DAILY #73");
    // As long a wait as the level had above, so a missing banner is not merely a late one.
    world.Seconds(3);
    EXPECT_EQ(world.Find("HouseAdsBanner"), nullptr) << "the daily puzzle shows no ads";
}

TEST_F(DailyPuzzleFlowTest, APuzzleFinishedAfterMidnightCountsForTheDayItWasStarted) {
    OpenDaily();
    const std::string word = LevelWord();
    // Midnight passes while the board is open. The puzzle keeps the number it was opened with, and
    // the dashboard moves on to the next one.
    SetClock(15, 0);
    world.Guess(word);
    world.Seconds(1.5);
    EXPECT_EQ(world.Label("DailyResultScreen/ScreenObject/Card/Title"), "DAILY #73");
    EXPECT_EQ(world.Label("Outcome"), "Solved in 1/6");
    ASSERT_TRUE(world.Tap("CloseDailyResultButton"));
    world.Seconds(0.5);
    EXPECT_EQ(Card(), "DAILY #74 PLAY") << "the new day's puzzle is open";
}

// The card follows the wall clock while it is shown: a dashboard left open over midnight offers
// the new puzzle at once, without being opened again.
TEST_F(DailyPuzzleFlowTest, TheCardShowsItsDateAndTurnsOverAtMidnightOnAnOpenDashboard) {
    EXPECT_EQ(world.Label("DailyDate"), "Fri 14 Mar 2025");
    EXPECT_EQ(world.Label("DailyCountdown"), "") << "nothing to wait for yet";
    OpenDaily();
    world.Guess(LevelWord());
    world.Seconds(1.5);
    ASSERT_TRUE(world.Tap("CloseDailyResultButton"));
    world.Seconds(0.5);
    EXPECT_EQ(Card(), "DAILY #73 DONE \u2713");
    using namespace std::chrono;
    const auto next = sys_days{year{2025} / 3 / 15};
    // The expected text is worked out from the clock as it stands, since the time spent playing is
    // not a round number. Part seconds are rounded up.
    EXPECT_EQ(world.Label("DailyCountdown"),
              "NEXT IN " + Tessory::Data::DailyCalendar::Countdown(
                               ceil<seconds>(next - engine::WallClock::UtcNow()).count()));

    // 2.5 seconds before midnight rounds up to 3. One second later about 1.5 are left, shown as 2,
    // and the two seconds after that carry the clock past midnight.
    engine::WallClock::SetManual(next - milliseconds{2500});
    world.Frames(1);
    EXPECT_EQ(world.Label("DailyCountdown"), "NEXT IN 00:00:03");
    world.Seconds(1);
    EXPECT_EQ(world.Label("DailyCountdown"), "NEXT IN 00:00:02") << "it ticks";
    world.Seconds(2);
    EXPECT_EQ(Card(), "DAILY #74 PLAY") << "the new puzzle, on the dashboard still open";
    EXPECT_EQ(world.Label("DailyDate"), "Sat 15 Mar 2025");
    EXPECT_EQ(world.Label("DailyCountdown"), "");
    EXPECT_EQ(Queue(), "DashboardScreen");
    OpenDaily();
    EXPECT_EQ(world.Label("LevelLabel"), "DAILY #74");
}

TEST_F(DailyPuzzleFlowTest, ALostPuzzleShowsTheWordAndBreaksTheStreak) {
    OpenDaily();
    const std::string word = LevelWord();
    // Six wrong rows fill the board, which ends the puzzle as lost; the shared text then has an X
    // in place of the row count.
    for (int row = 0; row < 6; ++row) {
        world.Guess(WrongWord(row));
    }
    world.Seconds(1.5);
    EXPECT_EQ(Queue(), "DashboardScreen,DailyResultScreen") << "no game-over pop-up, no ad to reveal";
    EXPECT_EQ(world.Label("Outcome"), "The word was " + word);
    EXPECT_EQ(world.Label("Statistics"), "Played 1   Won 0%   Streak 0   Best 0");
    ASSERT_TRUE(world.Tap("ShareButton"));
    world.Frames(1);
    EXPECT_EQ(engine::Clipboard::Text().rfind("Fivefold Daily 73 X/6\n", 0), 0u) << engine::Clipboard::Text();
}

TEST_F(DailyPuzzleFlowTest, ABoardSavedOnAnotherDayIsNotRestored) {
    OpenDaily();
    world.Guess(WrongWord());
    Leave();
    // The player set the clock a week ahead, then back: that day's board is ignored today.
    Daily().Record().daily.puzzleNumber = TODAY + 7;
    // The saved board now carries number 80 while the clock still says 73, so the card must offer
    // PLAY and not CONTINUE.
    Daily().Record().SaveData();
    world.Restart();
    world.Seconds(0.5);
    EXPECT_EQ(Card(), "DAILY #73 PLAY");
    OpenDaily();
    EXPECT_EQ(RowLetters(0), "");
    EXPECT_EQ(Board().CurrentRow(), 0);
    EXPECT_EQ(LevelWord(), Daily().WordOf(TODAY));
}

TEST_F(DailyPuzzleFlowTest, DaysPlayedWithTheWordsOfAnEarlierListKeepTheirWords) {
    // Yesterday was won and today's board begun while the daily list held other words.
    Tessory::Data::DailyResult yesterday;
    yesterday.number = TODAY - 1;
    yesterday.word = "NITER";
    yesterday.guesses = {"CRANE", "NITER"};
    yesterday.won = true;
    // Enters yesterday's win straight into the record, with two guesses, so that it later reads
    // "Solved in 2/6".
    Daily().Record().Finish(yesterday);
    OpenDaily();
    const std::string wrong = WrongWord();
    world.Guess(wrong);
    Leave();
    // If today's word were OSIER as well, the test could not tell the saved word from the one in
    // the list.
    ASSERT_NE(Daily().WordOf(TODAY), "OSIER");
    Daily().Record().levelWord = "OSIER";
    Daily().Record().SaveData();

    world.Restart();
    world.Seconds(0.5);
    EXPECT_EQ(Card(), "DAILY #73 CONTINUE");
    OpenDaily();
    EXPECT_EQ(RowLetters(0), wrong);
    EXPECT_EQ(LevelWord(), "OSIER") << "the board keeps the word it was begun with";
    world.Guess("OSIER");
    world.Seconds(2.5);
    EXPECT_EQ(world.Label("Outcome"), "Solved in 2/6");
    // Yesterday and today are neighbouring days, so the entered win and the played one form a
    // streak of two.
    EXPECT_EQ(world.Label("Statistics"), "Played 2   Won 100%   Streak 2   Best 2")
        << "yesterday still counts";
    ASSERT_TRUE(world.Tap("CloseDailyResultButton"));
    world.Seconds(0.5);
    SetClock(13, 20);
    world.Restart();
    world.Seconds(0.5);
    EXPECT_EQ(Card(), "DAILY #72 DONE \u2713");
    OpenDaily();
    EXPECT_EQ(world.Label("Outcome"), "Solved in 2/6") << "yesterday's result, with its own word";
    EXPECT_EQ(Daily().Record().ResultOf(TODAY - 1)->word, "NITER");
}

TEST_F(DailyPuzzleFlowTest, HardModeMarksTheShareTextAndItsSwitchWaitsForTheDaily) {
    // The game screen has a button of the same name, so the tap names its screen.
    ASSERT_TRUE(world.TapIn("DashboardScreen", "SettingsButton"));
    world.Seconds(0.5);
    ASSERT_TRUE(world.Tap("HardModeToggle"));
    ASSERT_TRUE(world.Tap("CloseSettingsButton"));
    world.Seconds(0.5);
    OpenDaily();
    world.Guess(WrongWord());
    Leave();
    // A judged daily row holds the switch, from the dashboard too.
    ASSERT_TRUE(world.TapIn("DashboardScreen", "SettingsButton"));
    world.Seconds(0.5);
    // Hard mode is on and a row has been judged under it, so this tap must leave the switch as it
    // is.
    ASSERT_TRUE(world.Tap("HardModeToggle"));
    world.Frames(1);
    EXPECT_TRUE(Tessory::Data::GameSettings::HardMode());
    ASSERT_TRUE(world.Tap("CloseSettingsButton"));
    world.Seconds(0.5);

    OpenDaily();
    // The answer itself agrees with every hint given so far, so hard mode accepts it as the second
    // row.
    world.Type(LevelWord());
    ASSERT_TRUE(world.Tap("SubmitButton"));
    world.Seconds(2.5);
    EXPECT_EQ(world.Label("Outcome"), "Solved in 2/6 in hard mode");
    EXPECT_EQ(world.Label("Statistics"), "Played 1   Won 100%   Streak 1   Best 1   Hard 1");
    ASSERT_TRUE(world.Tap("ShareButton"));
    world.Frames(1);
    // The star after the row count marks a puzzle solved in hard mode.
    EXPECT_EQ(engine::Clipboard::Text().rfind("Fivefold Daily 73 2/6*\n", 0), 0u)
        << engine::Clipboard::Text();
}

} // namespace
} // namespace fivefold_test
