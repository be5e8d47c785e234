/*
 * Checks the game analysis against a slow count made straight from the board's own evaluation.
 * BruteForce works out, for each guess played, how many answers were possible before and after it
 * and the lowest average remainder that a candidate guess could reach. It uses GuessEvaluation
 * alone, so a mistake in the analysis cannot appear on both sides of a comparison. Small word
 * lists keep this affordable. The last test runs the same analysis through AnalysisJob and expects
 * the rows a direct call gives.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "core/AnalysisJob.h"
#include "core/GameAnalysis.h"
#include "core/GuessEvaluation.h"

using Tessory::Managers::AnalysisJob;
using Tessory::Managers::GameAnalysis;
using Tessory::Managers::GuessEvaluation;

namespace {

// A small pack with repeated letters, anagrams and words that share most letters.
const std::vector<std::string> LEVEL_WORDS = {"CRANE", "CRATE", "TRACE", "REACT", "CATER", "CARET", "GRATE",
                                              "GREAT", "SPEED", "SPEND", "ABBEY", "EERIE", "LLAMA", "ALLOW",
                                              "SASSY", "ROBOT", "TAROT", "OTTER", "TOTEM", "MOTTO"};
// Must stay below LEVEL_WORDS: globals in one source file are built in order of definition, and
// the lambda copies that list. Every answer is thus also a guess, and the eight extra words can be
// guessed but are never answers.
const std::vector<std::string> GUESS_WORDS = [] {
    std::vector<std::string> words = LEVEL_WORDS;
    for (const char* extra : {"SLATE", "TEETH", "ASSET", "ERROR", "MAMMA", "ZZZZZ", "BROTH", "DEPOT"}) {
        words.push_back(extra);
    }
    return words;
}();

// True when the guess cannot tell the two words apart, so that if one is the answer, the other
// stays possible.
bool SameColours(const std::string& p_a, const std::string& p_b, const std::string& p_guess) {
    return GuessEvaluation::Evaluate(p_a, p_guess) == GuessEvaluation::Evaluate(p_b, p_guess);
}

// The analysis by definition, with the board's own evaluation and nothing clever.
std::vector<GameAnalysis::Row> BruteForce(const std::string& p_answer,
                                          const std::vector<std::string>& p_guesses) {
    // The answer must be one of LEVEL_WORDS. It then survives every filter below, so the list
    // never becomes empty and the division by its size stays defined.
    std::vector<std::string> possible = LEVEL_WORDS;
    std::vector<GameAnalysis::Row> rows;
    for (const std::string& guess : p_guesses) {
        GameAnalysis::Row row;
        row.guess = guess;
        row.possibleBefore = static_cast<int>(possible.size());
        long long bestSum = -1;
        for (const std::string& candidate : GUESS_WORDS) {
            // Counting ordered pairs with equal colours adds up the squares of the group sizes.
            // Four words split into groups of 3 and 1 give 9 + 1 = 10, and 10 / 4 = 2.5 words left
            // on average.
            long long sum = 0;
            for (const std::string& a : possible) {
                for (const std::string& b : possible) {
                    sum += SameColours(a, b, candidate) ? 1 : 0;
                }
            }
            // The -1 stands for no candidate yet. A real sum is at least the number of possible
            // words, since each word matches itself.
            if (bestSum < 0 || sum < bestSum) {
                bestSum = sum;
            }
        }
        row.bestExpected = static_cast<double>(bestSum) / static_cast<double>(possible.size());
        // Filtering comes after the search because bestExpected describes the choice the player
        // had before this guess.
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
            ASSERT_TRUE(GameAnalysis::ToWord(guess, g) && GameAnalysis::ToWord(answer, a));
            const auto states = GuessEvaluation::Evaluate(answer, guess);
            int expected = 0;
            // Going from the last box to the first makes box 0 the lowest base-3 digit. EERIE
            // against CRANE is gray, gray, yellow, gray, green, which gives 1 * 9 + 2 * 81 = 171.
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

TEST(GameAnalysisTest, CountsAndBestGuessesMatchABruteForce) {
    const GameAnalysis analysis(LEVEL_WORDS, GUESS_WORDS);
    // The games mix repeated letters with guesses that are not answers. ZZZZZ shares no letter
    // with any level word, so its row must leave the count unchanged.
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
        // The loop indexes both lists with i, so a difference in length has to stop the test here.
        ASSERT_EQ(rows.size(), expected.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            SCOPED_TRACE(rows[i].guess);
            EXPECT_EQ(rows[i].possibleBefore, expected[i].possibleBefore);
            EXPECT_EQ(rows[i].possibleAfter, expected[i].possibleAfter);
            EXPECT_DOUBLE_EQ(rows[i].bestExpected, expected[i].bestExpected);
            // The named best guess really leaves that many on average.
            std::vector<std::string> possible = LEVEL_WORDS;
            // Replays the earlier guesses to get the words possible before row i. Several guesses
            // can tie for best, so the test checks the value bestGuess reaches and not which word
            // was named.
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
        EXPECT_EQ(rows.back().possibleAfter, 1) << "the winning row leaves the answer alone";
    }
}

TEST(GameAnalysisTest, OneWordLeftNamesItAndOddInputIsLeftOut) {
    // Lower case, four letters, a repeat and digits are all dropped, which leaves CRANE and GRATE
    // as answers and as guesses.
    const GameAnalysis analysis({"CRANE", "crane", "CRAN", "CRANE", "GRATE"}, {"CRANE", "GRATE", "12345"});
    ASSERT_EQ(analysis.LevelWords().size(), 2u) << "bad and repeated entries are left out";
    // GR8TE gets no row, so rows[1] belongs to GRATE. CRANE has already ruled itself out by then,
    // leaving one word.
    const auto rows = analysis.Analyse("GRATE", {"CRANE", "GR8TE", "GRATE"});
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].possibleBefore, 1);
    EXPECT_EQ(rows[1].bestGuess, "GRATE");
    // The average counts the answer itself, so its floor is 1 and not 0.
    EXPECT_DOUBLE_EQ(rows[1].bestExpected, 1);

    // SLOTH joins the two listed words, which makes three possible before the first guess.
    const auto outside = analysis.Analyse("SLOTH", {"CRANE", "SLOTH"});
    ASSERT_EQ(outside.size(), 2u);
    EXPECT_EQ(outside[0].possibleBefore, 3) << "an old saved board's word is possible though not listed";
    EXPECT_EQ(outside[1].possibleAfter, 1);
    EXPECT_TRUE(analysis.Analyse("TOOLONG", {"CRANE"}).empty());
}

TEST(GameAnalysisTest, JobRunsOffTheCallerAndStopsWhenDropped) {
    auto analysis = std::make_shared<const GameAnalysis>(LEVEL_WORDS, GUESS_WORDS);
    AnalysisJob job(analysis, "CRATE", {"SLATE", "CRATE"});
    // Polls for at least 2000 * 5 ms = 10 s before giving up, so a job that never finishes fails
    // the assertion below instead of hanging the run.
    for (int i = 0; i < 2000 && !job.IsDone(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(job.IsDone());
    EXPECT_FLOAT_EQ(job.Fraction(), 1.0f);
    const auto rows = job.TakeResult();
    ASSERT_TRUE(rows.has_value());
    EXPECT_EQ(*rows, analysis->Analyse("CRATE", {"SLATE", "CRATE"}));

    // A job dropped at once joins its worker without waiting for the whole search.
    std::vector<std::string> big;
    // Builds 26 * 26 * 5 = 3380 different five-letter words, all valid, so none is dropped as a
    // repeat.
    for (char a = 'A'; a <= 'Z'; ++a) {
        for (char b = 'A'; b <= 'Z'; ++b) {
            for (char c = 'A'; c <= 'E'; ++c) {
                big.push_back(std::string{a, b, c, 'E', 'S'});
            }
        }
    }
    // Using the list as answers and guesses gives over 11 million pairs to colour, so the job is
    // still far from done when the closing brace below destroys it.
    auto large = std::make_shared<const GameAnalysis>(big, big);
    { AnalysisJob dropped(large, "ABCES", {"ZZZES", "ABCES"}); }
}
