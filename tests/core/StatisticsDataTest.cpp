/*
 * Checks how finished games add up to statistics, how those are saved and refused, and how a
 * finished game is turned into text to share. Three builders make won, lost and skipped games, and
 * Figures flattens the counts into one line, so a case can state its whole result as a string.
 * RecordGame changes the counts in memory, and RecordAndSave writes the file as well. Loading
 * checks that the counts agree with each other, so the tests that write a file by hand must keep
 * them consistent unless the damage is the point.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "assets/DataManager.h"
#include "core/GameplayData.h"
#include "core/ShareText.h"
#include "core/StatisticsData.h"
#include "platform/io/FileIO.h"
#include "platform/io/JsonText.h"
#include "platform/io/LogCapture.h"
#include "screens/BoardPalette.h"
#include "support/ScratchFolder.h"

namespace fs = std::filesystem;
using Tessory::Data::DataManager;
using Tessory::Data::E_GameOutcome;
using Tessory::Data::FinishedGame;
using Tessory::Data::FinishedRow;
using Tessory::Data::StatisticsData;
using Tessory::Managers::BoardPalette;
using Tessory::Managers::ShareText;

namespace {

// p_row counts from 1: row 3 gives two wrong guesses and then the level word, row 1 gives the
// level word alone. SLOTH shares no letter with CRANE, hence five times N.
FinishedGame Won(int p_level, int p_row) {
    FinishedGame game;
    game.level = p_level;
    game.levelWord = "CRANE";
    for (int r = 1; r < p_row; ++r) {
        game.rows.push_back({"SLOTH", "NNNNN"});
    }
    game.rows.push_back({"CRANE", "CCCCC"});
    game.outcome = E_GameOutcome::Won;
    game.winRow = p_row;
    return game;
}
FinishedGame Lost(int p_level) {
    FinishedGame game;
    game.level = p_level;
    game.levelWord = "CRANE";
    game.rows.assign(6, {"CRONY", "CCINN"});
    game.outcome = E_GameOutcome::Lost;
    return game;
}
// With p_rows at 0 the game has no rows, as when a level is given up before a guess.
FinishedGame Skipped(int p_level, int p_rows) {
    FinishedGame game;
    game.level = p_level;
    game.levelWord = "CRANE";
    game.rows.assign(static_cast<std::size_t>(p_rows), {"TRACE", "ICCIC"});
    game.outcome = E_GameOutcome::Skipped;
    return game;
}

// "played won streak best | distribution"
std::string Figures(const StatisticsData& p_stats) {
    std::string text = std::to_string(p_stats.GamesPlayed()) + " " + std::to_string(p_stats.GamesWon()) +
                       " " + std::to_string(p_stats.CurrentStreak()) + " " +
                       std::to_string(p_stats.BestStreak()) + " |";
    for (const int count : p_stats.GuessDistribution()) {
        text += " " + std::to_string(count);
    }
    return text;
}

} // namespace

TEST(StatisticsDataTest, EachLevelCountsOnceAtItsFirstEnd) {
    struct Case {
        const char* why;
        std::vector<FinishedGame> games;
        const char* figures;
    };
    // The level number decides what counts. In the second case two wins make a streak of 2, the
    // loss on level 3 ends it and the win on level 4 starts again at 1, so the line reads 4
    // played, 3 won, streak 1, best 2. Where a level comes up again, its first end stands: three
    // losses on level 2 add one game, and a win after a loss on level 1 adds neither a win nor a
    // place in the distribution.
    const Case cases[] = {
        {"wins add up by row and extend the streak",
         {Won(1, 3), Won(2, 1), Won(3, 3)},
         "3 3 3 3 | 1 0 2 0 0 0"},
        {"a loss ends the streak, the best stays",
         {Won(1, 2), Won(2, 2), Lost(3), Won(4, 6)},
         "4 3 1 2 | 0 2 0 0 0 1"},
        {"a try again lost again is one loss",
         {Won(1, 4), Lost(2), Lost(2), Lost(2)},
         "2 1 0 1 | 0 0 0 1 0 0"},
        {"the reveal after a loss is the same game",
         {Won(1, 5), Lost(2), Skipped(2, 0)},
         "2 1 0 1 | 0 0 0 0 1 0"},
        {"a try again won after a loss is no win", {Lost(1), Won(1, 2)}, "1 0 0 0 | 0 0 0 0 0 0"},
        {"a skip is played, not won, and ends the streak",
         {Won(1, 1), Skipped(2, 3), Won(3, 2)},
         "3 2 1 1 | 1 1 0 0 0 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        StatisticsData stats;
        for (const FinishedGame& game : c.games) {
            stats.RecordGame(game);
        }
        EXPECT_EQ(Figures(stats), c.figures);
        // When a case ends in a skip, the game before it is expected, because the reveal on level
        // 2 must not replace the lost attempt. Such a case needs at least two games, or the index
        // would run below zero.
        EXPECT_EQ(stats.LastGame(), c.games.back().outcome == E_GameOutcome::Skipped
                                        ? c.games[c.games.size() - 2]
                                        : c.games.back())
            << "the last game is the last attempt, but a reveal keeps the lost rows";
    }
}

TEST(StatisticsDataTest, WinPercentIsRoundedToTheNearestWholePercent) {
    const struct {
        int won;
        int played;
        int percent;
    } cases[] = {
        {0, 0, 0}, {2, 3, 67}, {1, 3, 33}, {1, 2, 50}, {1, 8, 13}, {3, 3, 100}, {0, 4, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.won) + " of " + std::to_string(c.played));
        StatisticsData stats;
        // Each game gets a level number of its own, since a repeated level would not be counted.
        // The first c.won levels are wins and the rest losses.
        for (int level = 1; level <= c.played; ++level) {
            stats.RecordGame(level <= c.won ? Won(level, 2) : Lost(level));
        }
        EXPECT_EQ(stats.WinPercent(), c.percent);
    }
}

TEST(StatisticsDataTest, SavedFileReadsBackAndDamageIsMovedAside) {
    fivefold_test::ScratchFolder data{true};
    const fs::path file = data / "Data" / "StatisticsData.qdat.dev";
    StatisticsData saved;
    // Stays in memory until the next call saves both games together.
    saved.RecordGame(Won(1, 2));
    saved.RecordAndSave(Lost(2));
    StatisticsData loaded;
    ASSERT_TRUE(DataManager::LoadFromFile(loaded));
    EXPECT_EQ(Figures(loaded), "2 1 0 1 | 0 1 0 0 0 0");
    EXPECT_EQ(loaded.LastGame(), Lost(2));
    // Level 2 was counted before the save. The count stays at 2 only because the file also
    // remembers which level was counted last.
    loaded.RecordGame(Lost(2));
    EXPECT_EQ(loaded.GamesPlayed(), 2) << "the counted level survives a restart";

    const std::string good = engine::FileIO::ReadAll(file);
    {
        // Written before games kept their hints.
        std::string earlier = good;
        // If the key were not in the file, erase would get a position past the end and throw, so
        // this cannot silently test an unchanged text. Without the key the hints read as 0, which
        // is what Lost has.
        earlier.erase(earlier.find(R"(,"hints":0)"), std::string(R"(,"hints":0)").size());
        engine::FileIO::WriteAtomic(file, earlier);
        StatisticsData read;
        ASSERT_TRUE(DataManager::LoadFromFile(read));
        EXPECT_EQ(read.LastGame(), Lost(2));
        engine::FileIO::WriteAtomic(file, good);
    }
    // Damages a copy and leaves the good text alone. The check that p_from is found matters: after
    // a renamed key the case would otherwise load a sound file and give a misleading failure.
    auto replaced = [&good](const std::string& p_from, const std::string& p_to) {
        std::string text = good;
        const auto at = text.find(p_from);
        EXPECT_NE(at, std::string::npos) << p_from;
        return at == std::string::npos ? text : text.replace(at, p_from.size(), p_to);
    };
    // The good file says 2 played, 1 won and one win in the second row. Each entry breaks one rule
    // against that: 3 wins exceed 2 games, [0,1,0,0,1,0] adds up to two wins instead of one, and
    // 1000000000 is one more than the highest count allowed. Six hints are more than the five
    // letters of a word.
    const std::pair<const char*, std::string> cases[] = {
        {"truncated", good.substr(0, good.size() / 2)},
        {"negative count", replaced(R"("_gamesPlayed":2)", R"("_gamesPlayed":-2)")},
        {"a count beyond the bound", replaced(R"("_gamesPlayed":2)", R"("_gamesPlayed":1000000000)")},
        {"more wins than games", replaced(R"("_gamesWon":1)", R"("_gamesWon":3)")},
        {"distribution of five rows", replaced("[0,1,0,0,0,0]", "[0,1,0,0,0]")},
        {"distribution off the wins", replaced("[0,1,0,0,0,0]", "[0,1,0,0,1,0]")},
        {"a row of six letters", replaced(R"("letters":"CRONY")", R"("letters":"CRONYX")")},
        {"a state that is none", replaced(R"("states":"CCINN")", R"("states":"CCIXN")")},
        {"an outcome that is none", replaced(R"("outcome":1)", R"("outcome":7)")},
        {"text where a number belongs", replaced(R"("_bestStreak":1)", R"("_bestStreak":"1")")},
        {"more hints than letters", replaced(R"("hints":0)", R"("hints":6)")},
    };
    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        // The folder is emptied so that nothing left by the case before, such as a file moved
        // aside, can affect this one.
        fs::remove_all(data / "Data");
        fs::create_directories(data / "Data");
        engine::FileIO::WriteAtomic(file, bytes);
        // Has to exist before the load, whose message it is there to catch.
        engine::LogCapture log;
        StatisticsData stats;
        EXPECT_FALSE(DataManager::LoadFromFile(stats));
        // A refused file leaves the record blank, with no part of the damaged counts taken over.
        EXPECT_EQ(Figures(stats), "0 0 0 0 | 0 0 0 0 0 0");
        EXPECT_TRUE(
            log.AnyContains("[DataManager] Unreadable save file StatisticsData.qdat.dev moved aside"));
        EXPECT_FALSE(fs::exists(file));
    }
}

// At the bound of the progress every count stops together: the record the game writes there
// still adds up, and the next start reads it.
TEST(StatisticsDataTest, CountsStopTogetherAtTheirBoundAndReadBack) {
    constexpr int M = Tessory::Data::GameplayData::MAX_AMOUNT;
    struct Case {
        const char* why;
        int played;
        int won; // all in the second row
        int streak;
        int best;
        FinishedGame game;
        const char* figures;
    };
    // M is 999999999. In the first case a win in the third row lifts the four counts from M - 1 to
    // M, and the distribution keeps pace: 999999998 and 1 make 999999999 wins. At the bound a game
    // changes no figure at all, so even a loss leaves the streak at 3, while the loss that only
    // reaches the bound still sets it to 0.
    const Case cases[] = {
        {"a win reaches the bound", M - 1, M - 1, M - 1, M - 1, Won(9, 3),
         "999999999 999999999 999999999 999999999 | 0 999999998 1 0 0 0"},
        {"a win at the bound is kept but not counted", M, M, M, M, Won(9, 3),
         "999999999 999999999 999999999 999999999 | 0 999999999 0 0 0 0"},
        {"a loss at the bound is not counted", M, 10, 3, 5, Lost(9), "999999999 10 3 5 | 0 10 0 0 0 0"},
        {"a loss reaches the bound", M - 1, 10, 3, 5, Lost(9), "999999999 10 0 5 | 0 10 0 0 0 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        fivefold_test::ScratchFolder data{true};
        StatisticsData blank;
        // Starts from a blank record's own JSON, so the keys not set below are present and valid.
        // Reaching such counts by recording games one at a time would take far too long.
        nlohmann::ordered_json json = blank.WriteJson();
        json["_gamesPlayed"] = c.played;
        json["_gamesWon"] = c.won;
        json["_currentStreak"] = c.streak;
        json["_bestStreak"] = c.best;
        // The wins go into one row so that the distribution adds up to them; otherwise the load
        // below would refuse the file.
        json["_guessDistribution"] = {0, c.won, 0, 0, 0, 0};
        // The game recorded next is on level 9, so it is not taken for a level that was already
        // counted.
        json["_lastCountedLevel"] = 8;
        engine::FileIO::WriteAtomic(data / "Data" / "StatisticsData.qdat.dev",
                                    engine::JsonText::Compact(json));
        StatisticsData playing;
        ASSERT_TRUE(DataManager::LoadFromFile(playing));
        playing.RecordAndSave(c.game);
        StatisticsData read;
        // A blank object reads the file again. Had the counts drifted apart at the bound, for
        // instance a win added to the distribution alone, the load would fail here.
        ASSERT_TRUE(DataManager::LoadFromFile(read)) << "what the game wrote reads back";
        EXPECT_EQ(Figures(read), c.figures);
        EXPECT_EQ(read.LastGame(), c.game) << "the game is still the last one";
        EXPECT_LE(read.WinPercent(), 100);
    }
}

TEST(ShareTextTest, TitleAndSquaresWithoutLetters) {
    const ShareText::Squares standard = BoardPalette::Default().ShareSquares();
    FinishedGame won = Won(12, 3);
    // The states alone choose the squares: NINNC becomes black, yellow, black, black, green. The
    // letters of the guess appear nowhere in the text.
    won.rows[0] = {"SLOTH", "NINNC"};
    won.rows[1] = {"CRONY", "CCINN"};
    EXPECT_EQ(ShareText::Build(won, standard), "Fivefold 12 3/6\n"
                                               "\u2B1B\U0001F7E8\u2B1B\u2B1B\U0001F7E9\n"
                                               "\U0001F7E9\U0001F7E9\U0001F7E8\u2B1B\u2B1B\n"
                                               "\U0001F7E9\U0001F7E9\U0001F7E9\U0001F7E9\U0001F7E9");

    FinishedGame lost = Lost(7);
    // Two rows are enough to check the layout. The X comes from the outcome, not from the number
    // of rows.
    lost.rows.resize(2);
    EXPECT_EQ(ShareText::Build(lost, standard), "Fivefold 7 X/6\n"
                                                "\U0001F7E9\U0001F7E9\U0001F7E8\u2B1B\u2B1B\n"
                                                "\U0001F7E9\U0001F7E9\U0001F7E8\u2B1B\u2B1B");

    FinishedGame hard = Won(1234, 1);
    hard.isHardMode = true;
    // The asterisk marks hard mode. The high-contrast palette has orange where the standard one
    // has green, and blue in place of yellow.
    EXPECT_EQ(ShareText::Build(hard, BoardPalette::HighContrast().ShareSquares()),
              "Fivefold 1234 1/6*\n\U0001F7E7\U0001F7E7\U0001F7E7\U0001F7E7\U0001F7E7");
    EXPECT_EQ(ShareText::RowSquares("CIN", BoardPalette::HighContrast().ShareSquares()),
              "\U0001F7E7\U0001F7E6\u2B1B");

    // No line break follows the title when there are no rows.
    EXPECT_EQ(ShareText::Build(Skipped(3, 0), standard), "Fivefold 3 X/6")
        << "a skip before any guess has only its title";
}

// Hinted letters are owned up to on the first line, after the hard-mode mark, for a level
// and a daily puzzle alike.
TEST(ShareTextTest, TheTitleSaysHowManyLettersWereHinted) {
    // A winRow of 0 stands for a game that was not won and is shown as X. No hints add nothing to
    // the title, one is "hint" and two are "hints". The name is free text, so a level number and a
    // daily title take the same path.
    const struct {
        const char* name;
        int winRow;
        bool hard;
        int hints;
        const char* title;
    } cases[] = {
        {"12", 3, false, 0, "Fivefold 12 3/6"},
        {"12", 3, false, 1, "Fivefold 12 3/6 +1 hint"},
        {"12", 0, true, 2, "Fivefold 12 X/6* +2 hints"},
        {"Daily 73", 2, false, 1, "Fivefold Daily 73 2/6 +1 hint"},
        {"Daily 73", 2, true, 0, "Fivefold Daily 73 2/6*"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ShareText::TitleLine(c.name, c.winRow, c.hard, c.hints), c.title);
    }
    FinishedGame hinted = Won(5, 2);
    hinted.hints = 2;
    const std::string text = ShareText::Build(hinted, BoardPalette::Default().ShareSquares());
    // Looks at the first line only, to show that Build passes the game's own hint count on to the
    // title.
    EXPECT_EQ(text.substr(0, text.find('\n')), "Fivefold 5 2/6 +2 hints");
}
