/*
 * Checks the guess analysis by working out its answers again in slower or independent ways: colour
 * patterns against the board's evaluation, counts and best guesses against a brute force, and
 * stepped or queued runs against one direct call. The small word lists below feed most tests, and
 * the helpers recompute from them. Analysis objects remember the search for the first row, so
 * tests build fresh ones where that memory would hide a difference and share one where reuse is
 * the point. The last tests load that first row from a file instead.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/AnalysisJob.h"
#include "core/GameAnalysis.h"
#include "core/GuessEvaluation.h"
#include "core/LevelsDatabaseSO.h"
#include "core/WordsDictionarySO.h"
#include "platform/io/LogCapture.h"
#include "platform/io/WorkQueue.h"
#include "support/ScratchFolder.h"

using Tessory::Managers::AnalysisJob;
using Tessory::Managers::GameAnalysis;
using Tessory::Managers::GuessEvaluation;

namespace {

// A small pack with repeated letters, anagrams and words that share most letters.
const std::vector<std::string> LEVEL_WORDS = {"CRANE", "CRATE", "TRACE", "REACT", "CATER", "CARET", "GRATE",
                                              "GREAT", "SPEED", "SPEND", "ABBEY", "EERIE", "LLAMA", "ALLOW",
                                              "SASSY", "ROBOT", "TAROT", "OTTER", "TOTEM", "MOTTO"};
// Starts from a copy of the level words, so each possible answer is also a legal guess, then adds
// eight words that can only be guessed: 28 in all. It reads LEVEL_WORDS during static
// initialisation, so it must stay below it in this file.
const std::vector<std::string> GUESS_WORDS = [] {
    std::vector<std::string> words = LEVEL_WORDS;
    for (const char* extra : {"SLATE", "TEETH", "ASSET", "ERROR", "MAMMA", "ZZZZZ", "BROTH", "DEPOT"}) {
        words.push_back(extra);
    }
    return words;
}();

// True when the guess cannot tell the two words apart. With the real answer as one of them, it
// decides whether the other word is still possible after that guess.
bool SameColours(const std::string& p_a, const std::string& p_b, const std::string& p_guess) {
    return GuessEvaluation::Evaluate(p_a, p_guess) == GuessEvaluation::Evaluate(p_b, p_guess);
}

// The analysis by definition, with the board's own evaluation and nothing clever.
std::vector<GameAnalysis::Row> BruteForce(const std::string& p_answer,
                                          const std::vector<std::string>& p_guesses) {
    // The set starts from the level list alone, so the answer must be listed. It then matches
    // itself under each guess, the set never becomes empty, and the division below has a divisor
    // of at least 1.
    std::vector<std::string> possible = LEVEL_WORDS;
    std::vector<GameAnalysis::Row> rows;
    for (const std::string& guess : p_guesses) {
        GameAnalysis::Row row;
        row.guess = guess;
        row.possibleBefore = static_cast<int>(possible.size());
        // A negative sum marks that no candidate has been tried yet; real sums are at least 1.
        long long bestSum = -1;
        for (const std::string& candidate : GUESS_WORDS) {
            // Counting ordered pairs with equal colours, each word with itself included, gives the
            // sum of the squared group sizes. If a guess splits four words into groups of 3 and 1,
            // the sum is 9 + 1 = 10, and 10 / 4 = 2.5 words remain on average.
            long long sum = 0;
            for (const std::string& a : possible) {
                for (const std::string& b : possible) {
                    sum += SameColours(a, b, candidate) ? 1 : 0;
                }
            }
            if (bestSum < 0 || sum < bestSum) {
                bestSum = sum;
            }
        }
        row.bestExpected = static_cast<double>(bestSum) / static_cast<double>(possible.size());
        // The set shrinks only after the best guess was sought, so bestExpected describes the
        // position before the player's guess, and the next row starts from what this one leaves.
        std::erase_if(possible, [&](const std::string& w) { return !SameColours(w, p_answer, guess); });
        row.possibleAfter = static_cast<int>(possible.size());
        rows.push_back(row);
    }
    return rows;
}

} // namespace

TEST(GameAnalysisTest, PatternIsTheBoardsOwnColouring) {
    for (const std::string& guess : GUESS_WORDS) {
        for (const std::string& answer : LEVEL_WORDS) {
            GameAnalysis::Word g{};
            GameAnalysis::Word a{};
            // Patterns work on converted words, so both conversions must succeed before the
            // comparison means anything.
            ASSERT_TRUE(GameAnalysis::ToWord(guess, g) && GameAnalysis::ToWord(answer, a));
            const auto states = GuessEvaluation::Evaluate(answer, guess);
            int expected = 0;
            // Builds a base-3 number from the last box to the first, which makes the leftmost box
            // the lowest digit. EERIE against CRANE gives the states N N I N C, so 1 * 9 + 2 * 81
            // = 171; the range is 0 to 242.
            for (int i = 4; i >= 0; --i) {
                const auto s = states[static_cast<std::size_t>(i)];
                expected = expected * 3 + (s == Tessory::Managers::E_LetterState::CorrectSpot     ? 2
                                           : s == Tessory::Managers::E_LetterState::IncorrectSpot ? 1
                                                                                                  : 0);
            }
            EXPECT_EQ(GameAnalysis::Pattern(g, a), expected) << guess << " against " << answer;
        }
    }
}

// Compares the best guess by its score and not by its name, because several guesses can tie for
// the lowest sum and the brute force keeps only the sum.
TEST(GameAnalysisTest, CountsAndBestGuessesMatchABruteForce) {
    const GameAnalysis analysis(LEVEL_WORDS, GUESS_WORDS);
    // Each game ends with its answer, which the check on the last row below relies on.
    const std::pair<std::string, std::vector<std::string>> games[] = {
        {"CRATE", {"SLATE", "GRATE", "CRANE", "CRATE"}},
        {"OTTER", {"MOTTO", "TOTEM", "OTTER"}},
        {"LLAMA", {"MAMMA", "ALLOW", "LLAMA"}},
        {"SASSY", {"ASSET", "ZZZZZ", "SPEED", "SPEND", "ERROR", "SASSY"}},
    };
    for (const auto& game : games) {
        const std::string& answer = game.first;
        const std::vector<std::string>& guesses = game.second;
        SCOPED_TRACE(answer);
        const auto rows = analysis.Analyse(answer, guesses);
        const auto expected = BruteForce(answer, guesses);
        ASSERT_EQ(rows.size(), expected.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            SCOPED_TRACE(rows[i].guess);
            EXPECT_EQ(rows[i].possibleBefore, expected[i].possibleBefore);
            EXPECT_EQ(rows[i].possibleAfter, expected[i].possibleAfter);
            EXPECT_DOUBLE_EQ(rows[i].bestExpected, expected[i].bestExpected);
            // The named best guess really leaves that many on average.
            std::vector<std::string> possible = LEVEL_WORDS;
            // Replays the guesses before row i to get the set that row was searched over; row 0
            // keeps the full list.
            for (std::size_t j = 0; j < i; ++j) {
                std::erase_if(possible,
                              [&](const std::string& w) { return !SameColours(w, answer, guesses[j]); });
            }
            long long sum = 0;
            for (const std::string& a : possible) {
                for (const std::string& b : possible) {
                    sum += SameColours(a, b, rows[i].bestGuess) ? 1 : 0;
                }
            }
            EXPECT_DOUBLE_EQ(static_cast<double>(sum) / static_cast<double>(possible.size()),
                             rows[i].bestExpected);
        }
        // Only the answer itself is coloured all correct by the winning guess, so one word must be
        // left.
        EXPECT_EQ(rows.back().possibleAfter, 1) << "the winning row leaves the answer alone";
    }
}

TEST(GameAnalysisTest, OneWordLeftNamesItAndOddInputIsLeftOut) {
    // Five entries come down to two: the four-letter one is dropped, and neither the lower-case
    // nor the repeated CRANE may add a second copy.
    const GameAnalysis analysis({"CRANE", "crane", "CRAN", "CRANE", "GRATE"}, {"CRANE", "GRATE", "12345"});
    ASSERT_EQ(analysis.LevelWords().size(), 2u) << "bad and repeated entries are left out";
    // GR8TE holds a digit and gets no row, so three guesses give two rows. CRANE already rules
    // itself out against GRATE, which leaves a single word before the second row, and that word is
    // named as the best guess with an expectation of exactly 1.
    const auto rows = analysis.Analyse("GRATE", {"CRANE", "GR8TE", "GRATE"});
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].possibleBefore, 1);
    EXPECT_EQ(rows[1].bestGuess, "GRATE");
    EXPECT_DOUBLE_EQ(rows[1].bestExpected, 1);

    // SLOTH is added to the two listed words, which makes three. CRANE shares no letter with it,
    // so that guess removes both listed words.
    const auto outside = analysis.Analyse("SLOTH", {"CRANE", "SLOTH"});
    ASSERT_EQ(outside.size(), 2u);
    EXPECT_EQ(outside[0].possibleBefore, 3) << "an old saved board's word is possible though not listed";
    EXPECT_EQ(outside[1].possibleAfter, 1);
    // An answer that is not five letters long gives no rows at all, even with a valid guess.
    EXPECT_TRUE(analysis.Analyse("TOOLONG", {"CRANE"}).empty());
}

TEST(GameAnalysisTest, JobRunsOffTheCallerAndStopsWhenDropped) {
    auto analysis = std::make_shared<const GameAnalysis>(LEVEL_WORDS, GUESS_WORDS);
    AnalysisJob job(analysis, "CRATE", {"SLATE", "CRATE"});
    // Polls for about ten seconds at least before giving up, so a stuck worker fails the assertion
    // below instead of hanging the test run.
    for (int i = 0; i < 2000 && !job.IsDone(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(job.IsDone());
    EXPECT_FLOAT_EQ(job.Fraction(), 1.0f);
    const auto rows = job.TakeResult();
    ASSERT_TRUE(rows.has_value());
    // The job must deliver the same rows as a direct call on the same analysis, down to each field
    // that Row compares.
    EXPECT_EQ(*rows, analysis->Analyse("CRATE", {"SLATE", "CRATE"}));

    // A job dropped at once joins its worker without waiting for the whole search.
    std::vector<std::string> big;
    // Makes 26 * 26 * 5 = 3380 words. As both level and guess list, they need over 11 million
    // colourings for the first row alone, enough work for the drop below to land in the middle of
    // it.
    for (char a = 'A'; a <= 'Z'; ++a) {
        for (char b = 'A'; b <= 'Z'; ++b) {
            for (char c = 'A'; c <= 'E'; ++c) {
                big.push_back(std::string{a, b, c, 'E', 'S'});
            }
        }
    }
    auto large = std::make_shared<const GameAnalysis>(big, big);
    { AnalysisJob dropped(large, "ABCES", {"ZZZES", "ABCES"}); }
}

namespace {

// Every two-letter start before "ES": 676 words, so that a first row's search takes many
// of the job's steps.
std::vector<std::string> TwoLetterStarts() {
    std::vector<std::string> words;
    for (char a = 'A'; a <= 'Z'; ++a) {
        for (char b = 'A'; b <= 'Z'; ++b) {
            // The last three letters are the same in each word, so only the first two tell words
            // apart.
            words.push_back(std::string{a, b, 'X', 'E', 'S'});
        }
    }
    return words;
}

// What a run must colour: each row's set once against its guess, and each searched row's
// set against the whole dictionary.
std::int64_t ExpectedUnits(const GameAnalysis& p_analysis, const std::vector<GameAnalysis::Row>& p_rows,
                           bool p_firstRowKnown) {
    std::int64_t units = 0;
    for (std::size_t r = 0; r < p_rows.size(); ++r) {
        units += p_rows[r].possibleBefore;
        // A single remaining word needs no search, and a remembered first row is not searched
        // again. With 20 level words and 28 guesses, a searched first row costs 20 + 20 * 28 = 580
        // units, a known one only 20.
        if (p_rows[r].possibleBefore > 1 && !(r == 0 && p_firstRowKnown)) {
            // Both factors are widened before the multiplication, so large lists cannot overflow
            // an int.
            units += static_cast<std::int64_t>(p_rows[r].possibleBefore) *
                     static_cast<std::int64_t>(p_analysis.GuessWords().size());
        }
    }
    return units;
}

} // namespace

// Runs each game at several step sizes, with and without a remembered first row, and expects the
// same rows every time. The game without guesses must end in its first step with no units done and
// the progress at 1.
TEST(GameAnalysisSearch, StepsGiveTheWholeRunsRowsAndEachStepDoesItsBudgetOfColourings) {
    const std::pair<std::string, std::vector<std::string>> games[] = {
        {"CRATE", {"SLATE", "GRATE", "CRANE", "CRATE"}},
        {"SASSY", {"ASSET", "ZZZZZ", "SPEED", "SPEND", "ERROR", "SASSY"}},
        {"SLOTH", {"CRANE", "SLOTH"}}, // not a level word: no cached first row
        {"OTTER", {}},
    };
    for (const auto& [answer, guesses] : games) {
        // A budget of 1 pauses after each single colouring, while 5000 is more than any of these
        // games needs and finishes in one step.
        for (const std::int64_t budget :
             {std::int64_t{1}, std::int64_t{7}, std::int64_t{243}, std::int64_t{5000}}) {
            for (const bool firstRowKnown : {false, true}) {
                SCOPED_TRACE(answer + " in steps of " + std::to_string(budget) +
                             (firstRowKnown ? ", first row known" : ""));
                // The reference run uses its own analysis. Sharing one would leave the first row
                // remembered and spoil the unit counts of the stepped run.
                const GameAnalysis whole(LEVEL_WORDS, GUESS_WORDS);
                const auto expected = whole.Analyse(answer, guesses);
                const GameAnalysis stepped(LEVEL_WORDS, GUESS_WORDS);
                if (firstRowKnown) {
                    // A different game fills the memory, which works because the first row's
                    // search depends on the word lists and not on the answer or the guess.
                    stepped.Analyse("CRANE", {"SLATE"});
                }
                GameAnalysis::Progress progress;
                GameAnalysis::Search search(stepped, answer, guesses, &progress);
                std::vector<std::int64_t> steps;
                float fraction = 0;
                bool more = true;
                while (more) {
                    // Units is a running total, so the work of one step is the difference around
                    // it.
                    const std::int64_t before = search.Units();
                    more = search.Step(budget);
                    steps.push_back(search.Units() - before);
                    EXPECT_GE(progress.Fraction(), fraction) << "the progress never goes back";
                    fraction = progress.Fraction();
                    // Stops a search that never reports its end.
                    ASSERT_LT(steps.size(), 100000u);
                }
                EXPECT_EQ(search.TakeRows(), expected);
                EXPECT_FLOAT_EQ(progress.Fraction(), 1.0f);
                // Only the last step may stop short of its budget, and none goes past it.
                for (std::size_t i = 0; i + 1 < steps.size(); ++i) {
                    ASSERT_EQ(steps[i], budget) << "step " << i;
                }
                EXPECT_LE(steps.back(), budget);
                // An unlisted answer enlarges the starting set by one word, so the remembered
                // result for the plain list does not fit and the full cost is expected.
                const bool listed =
                    std::find(LEVEL_WORDS.begin(), LEVEL_WORDS.end(), answer) != LEVEL_WORDS.end();
                EXPECT_EQ(search.Units(), ExpectedUnits(stepped, expected, firstRowKnown && listed));
            }
        }
    }
}

TEST(GameAnalysisSearch, InSlicesAJobTakesManyFramesAndADroppedOneLeavesNothingBehind) {
    // With ABXES as the answer, CRXES rules out words with C or R in the first two places and
    // QQXES those with Q: the sets go from 676 to 24 * 24 = 576, then 23 * 23 = 529, then 1.
    const std::vector<std::string> words = TwoLetterStarts();
    const std::vector<std::string> guesses = {"CRXES", "QQXES", "ABXES"};
    // Uses a temporary analysis, so the shared one below starts with no first row remembered.
    const auto expected = GameAnalysis(words, words).Analyse("ABXES", guesses);
    ASSERT_EQ(expected.size(), 3u);
    auto analysis = std::make_shared<const GameAnalysis>(words, words);
    // Each reading of the clock a millisecond later: a slice has room for one step.
    double now = 0;
    // Time moves only when the queue reads this clock, so the slicing does not depend on the speed
    // of the machine.
    const auto clock = [&now] { return now += 0.001; };
    {
        AnalysisJob dropped(analysis, "ABXES", guesses, engine::WorkQueue::Sliced());
        EXPECT_FALSE(dropped.IsDone()) << "nothing runs outside a slice";
        for (int frame = 0; frame < 3; ++frame) {
            // True means that work is still waiting after the slice.
            EXPECT_TRUE(engine::WorkQueue::RunSlice(engine::WorkQueue::SLICE_SECONDS, clock));
        }
        EXPECT_FALSE(dropped.IsDone());
        EXPECT_GT(dropped.Fraction(), 0.0f);
        // Some progress but less than half shows that the drop below really interrupts a running
        // search.
        EXPECT_LT(dropped.Fraction(), 0.5f);
    } // dropped in the middle of the first row, as a player closing the look back
    // Leaving the scope destroyed the job, and that must also take its work off the queue, or
    // later slices would run it.
    EXPECT_FALSE(engine::WorkQueue::SlicedPending());

    // The next request gets the whole search: the dropped one cached no partial first row.
    AnalysisJob next(analysis, "ABXES", guesses, engine::WorkQueue::Sliced());
    int frames = 0;
    // Runs until the queue reports nothing left. The slice that finishes the job returns false and
    // is not counted.
    while (engine::WorkQueue::RunSlice(engine::WorkQueue::SLICE_SECONDS, clock)) {
        ++frames;
        ASSERT_LT(frames, 100000);
    }
    EXPECT_GT(frames, 10) << "the search is cut into many slices";
    ASSERT_TRUE(next.IsDone());
    EXPECT_FLOAT_EQ(next.Fraction(), 1.0f);
    EXPECT_EQ(next.TakeResult(), expected);

    // The first row is known now: a game with the same first row searches only its later rows.
    AnalysisJob again(analysis, "ABXES", guesses, engine::WorkQueue::Sliced());
    // The clock stands still, so the slice's time never runs out and a single call completes the
    // job.
    engine::WorkQueue::RunSlice(1, [] { return 0.0; }); // a slice with room for everything
    ASSERT_TRUE(again.IsDone());
    EXPECT_EQ(again.TakeResult(), expected);
}

namespace {

void WriteText(const std::filesystem::path& p_file, const std::string& p_text) {
    // Binary mode writes the text unchanged on each platform. The temporary stream closes at the
    // end of the statement, so the file is complete before anything reads it.
    std::ofstream(p_file, std::ios::binary | std::ios::trunc) << p_text;
}

} // namespace

// The shipped file holds what the search itself finds over the shipped lists (run
// tools/firstrow after changing a list).
TEST(GameAnalysisFirstRow, TheShippedFileIsTheSearchsOwnResult) {
    const std::filesystem::path data = FIVEFOLD_SOURCE_DATA_DIR;
    Tessory::Data::LevelsDatabaseSO levels;
    levels.fileName = "English";
    levels.AddWordsToDatabase(data.string());
    Tessory::Data::WordsDictionarySO words;
    words.fileName = "English";
    words.AddWordsToDatabase(data.string());
    const GameAnalysis shipped(levels.levelsList, words.WordsDatabase());
    // Must succeed before the comparison: without a file, FirstRowBest searches by itself, and the
    // test would compare the search with itself.
    ASSERT_TRUE(shipped.ReadFirstRow(data / GameAnalysis::FIRST_ROW_FILE));
    const GameAnalysis::Best read = shipped.FirstRowBest();
    // Searches the full level list directly, passing by whatever was read from the file.
    const GameAnalysis::Best searched = shipped.FindBestGuess(shipped.LevelWords(), nullptr);
    EXPECT_EQ(read.index, searched.index);
    EXPECT_EQ(read.sumOfSquares, searched.sumOfSquares);
}

TEST(GameAnalysisFirstRow, AFileForTheseListsGivesTheFirstRowAndAnyOtherIsIgnoredWithALogLine) {
    const GameAnalysis lists(LEVEL_WORDS, GUESS_WORDS);
    const GameAnalysis::Best best = GameAnalysis(LEVEL_WORDS, GUESS_WORDS).FirstRowBest();
    ASSERT_GE(best.index, 0);
    // The index counts in the analysis's own guess list. It fits GUESS_WORDS because those words
    // are all valid and distinct, so none is left out.
    const std::string& bestWord = GUESS_WORDS[static_cast<std::size_t>(best.index)];
    const std::vector<std::string> guesses = {"SLATE", "CRANE"};
    const auto expected = GameAnalysis(LEVEL_WORDS, GUESS_WORDS).Analyse("CRANE", guesses);
    ASSERT_EQ(expected.front().bestGuess, bestWord);

    struct Case {
        std::string what;
        std::string text; // empty: no file
        bool used;
    };
    const std::uint64_t digest = lists.ListsDigest();
    // Only the guess list differs here, so the digest has to cover that list as well as the level
    // words.
    const std::uint64_t otherDigest = GameAnalysis(LEVEL_WORDS, LEVEL_WORDS).ListsDigest();
    ASSERT_NE(digest, otherDigest);
    const std::vector<Case> cases = {
        {"made from these lists", GameAnalysis::FirstRowJson(digest, bestWord, best.sumOfSquares), true},
        {"made from other lists", GameAnalysis::FirstRowJson(otherDigest, bestWord, best.sumOfSquares),
         false},
        {"a guess not in the dictionary", GameAnalysis::FirstRowJson(digest, "QQQQQ", best.sumOfSquares),
         false},
        {"cut short", GameAnalysis::FirstRowJson(digest, bestWord, best.sumOfSquares).substr(0, 20), false},
        {"missing", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder for each case keeps an earlier file from standing in for the missing one.
        fivefold_test::ScratchFolder folder;
        const std::filesystem::path file = folder.Path() / "first.json";
        if (!c.text.empty()) {
            WriteText(file, c.text);
        }
        const GameAnalysis analysis(LEVEL_WORDS, GUESS_WORDS);
        // Captures from just before the read, so the count below covers this file alone: one line
        // when it is refused, none when it is used.
        engine::LogCapture log;
        EXPECT_EQ(analysis.ReadFirstRow(file), c.used);
        const auto texts = log.Texts();
        EXPECT_EQ(std::count_if(texts.begin(), texts.end(),
                                [](const std::string& p_text) {
                                    return p_text.find("The first row's file first.json is not used") !=
                                           std::string::npos;
                                }),
                  c.used ? 0 : 1);
        // Either way the look back's rows are the search's.
        EXPECT_EQ(analysis.Analyse("CRANE", guesses), expected);
    }

    // A file for these lists is taken as it stands, not searched again: its row is the file's.
    fivefold_test::ScratchFolder folder;
    const std::filesystem::path file = folder.Path() / "first.json";
    // ZZZZZ is in the dictionary and the digest fits, so the file is accepted. Its sum could not
    // come from a search, since 20 words give at most 20 * 20 = 400, which proves that the values
    // were not recomputed.
    WriteText(file, GameAnalysis::FirstRowJson(digest, "ZZZZZ", 12345));
    const GameAnalysis analysis(LEVEL_WORDS, GUESS_WORDS);
    ASSERT_TRUE(analysis.ReadFirstRow(file));
    const auto rows = analysis.Analyse("CRANE", guesses);
    EXPECT_EQ(rows.front().bestGuess, "ZZZZZ");
    // The file affects the first row only. SLATE leaves CRANE alone among the level words, so the
    // second row is the same as without the file.
    EXPECT_EQ(rows.back(), expected.back());
}
