/*
 * Checks how a guess is coloured against the level word, above all where letters repeat, and the
 * helpers that count letters, step through the boxes and name keys. The shared table runs through
 * both forms of Evaluate: one returns the states for two strings, the other fills a given list and
 * asks a callback whether a letter overflows. That callback keeps a running count between calls,
 * so the order of the calls decides the colours.
 */
#include "core/GuessEvaluation.h"
#include "core/WordIndex.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/E_KeyCode.h"
#include "core/EvaluationCases.h"
#include "core/LetterCounter.h"

using namespace Tessory::Managers;

namespace {

TEST(GuessEvaluationTest, RepeatedLetterTable) {
    for (const EvaluationCase& c : EVALUATION_CASES) {
        SCOPED_TRACE(std::string(c.levelWord) + " / " + c.guess);
        const auto states = GuessEvaluation::Evaluate(c.levelWord, c.guess);
        EXPECT_EQ(StatesText(states), c.boxes);

        // The board's row-and-counter form follows the same rules.
        const LetterCounter level = GuessEvaluation::CountLetters(c.levelWord);
        // Starts empty for each guess and grows with every callback, while level stays fixed as
        // the limit for each letter.
        LetterCounter current;
        std::vector<WordLetterData> row;
        for (const char letter : std::string(c.guess)) {
            row.emplace_back(std::string(1, letter),
                             ParseKeyCode(std::string(1, letter)).value_or(E_KeyCode::Q));
        }
        // Filling with Base makes a box that Evaluate skipped show up as B in the text.
        std::vector<E_LetterState> boardStates(5, E_LetterState::Base);
        GuessEvaluation::Evaluate(
            c.levelWord, row,
            [&](const std::string& p_letter) {
                return GuessEvaluation::CountMatchedLetter(level, current, p_letter);
            },
            boardStates);
        EXPECT_EQ(StatesText(boardStates), c.boxes);
    }
}

TEST(GuessEvaluationTest, OverflowCountsExactMatchesBeforeMisplacedCopies) {
    // The trace the board logs for CRANE / EERIE: the exact E first, then both earlier E's
    // overflow, and R fits.
    const LetterCounter level = GuessEvaluation::CountLetters("CRANE");
    LetterCounter current;
    std::vector<std::pair<std::string, bool>> trace;
    std::vector<WordLetterData> row;
    for (const char c : std::string("EERIE")) {
        row.emplace_back(std::string(1, c), *ParseKeyCode(std::string(1, c)));
    }
    std::vector<E_LetterState> states(5, E_LetterState::Base);
    GuessEvaluation::Evaluate(
        "CRANE", row,
        [&](const std::string& p_letter) {
            const bool overflow = GuessEvaluation::CountMatchedLetter(level, current, p_letter);
            trace.emplace_back(p_letter, overflow);
            return overflow;
        },
        states);
    const std::vector<std::pair<std::string, bool>> expected = {
        {"E", false}, {"E", true}, {"E", true}, {"R", false}};
    EXPECT_EQ(trace, expected);
    // Copies that overflow are counted too, which is why E reaches 3 though the word holds one.
    EXPECT_EQ(current.Count("E"), 3);
}

TEST(GuessEvaluationTest, ShortRowsAndBrokenWordsNeverReadPastTheirEnds) {
    std::vector<E_LetterState> states(5, E_LetterState::Base);
    const std::vector<WordLetterData> two = {{"C", E_KeyCode::C}, {"X", E_KeyCode::X}};
    GuessEvaluation::Evaluate(
        "CRANE", two, [](const std::string&) { return false; }, states);
    // The row has two letters, so the last three boxes keep the Base they were given.
    EXPECT_EQ(StatesText(states), "CNBBB");

    // A level word shorter than the row: letters beyond it can only be misplaced or absent.
    EXPECT_EQ(StatesText(GuessEvaluation::Evaluate("CR", "CRANE")), "CCNNN");
    EXPECT_EQ(StatesText(GuessEvaluation::Evaluate("", "CRANE")), "NNNNN");
}

TEST(GuessEvaluationTest, LetterCounterKeepsFirstOccurrenceOrder) {
    // Entries follow the first time each letter appears, L, E, V, and not the alphabet or the
    // counts.
    const LetterCounter counter = GuessEvaluation::CountLetters("LEVEL");
    const std::vector<std::pair<std::string, int>> expected = {{"L", 2}, {"E", 2}, {"V", 1}};
    EXPECT_EQ(counter.Entries(), expected);
    EXPECT_EQ(counter.Count("Q"), 0);
    EXPECT_FALSE(counter.Contains("Q"));
}

TEST(WordIndexTest, ClampsAtBothEndsAndPointsHintsAtTheNextBox) {
    WordIndex index;
    // Index is the last filled box, with -1 for an empty row. A hint goes to the box after it but
    // never past box 4, so 3 and 4 both give 4.
    EXPECT_EQ(index.Index, -1);
    EXPECT_FALSE(index.CanErase());
    EXPECT_EQ(index.HintIndex(), 0);
    index.Decrease();
    EXPECT_EQ(index.Index, -1);
    for (int i = 0; i < 7; ++i) {
        index.Increase();
    }
    EXPECT_EQ(index.Index, 4);
    EXPECT_EQ(index.HintIndex(), 4);
    index.Decrease();
    EXPECT_EQ(index.Index, 3);
    EXPECT_EQ(index.HintIndex(), 4);
    EXPECT_TRUE(index.CanErase());
    index.Reset();
    EXPECT_EQ(index.Index, -1);
}

TEST(KeyCodeTest, NamesAndValuesFollowTheKeyboard) {
    // Codes count along the keyboard rows from Q = 0: ten keys put A at 10 and S at 11, and
    // Backspace follows M.
    EXPECT_EQ(static_cast<int>(E_KeyCode::S), 11);
    EXPECT_EQ(static_cast<int>(E_KeyCode::M), 25);
    EXPECT_EQ(static_cast<int>(E_KeyCode::Backspace), 26);
    std::string all;
    for (int i = 0; i < LETTER_KEY_COUNT; ++i) {
        const std::string name = KeyCodeName(static_cast<E_KeyCode>(i));
        ASSERT_EQ(ParseKeyCode(name), static_cast<E_KeyCode>(i)) << name;
        all += name;
    }
    EXPECT_EQ(all, "QWERTYUIOPASDFGHJKLZXCVBNM");
    // Parsing accepts exactly one capital letter.
    EXPECT_EQ(ParseKeyCode("q"), std::nullopt);
    EXPECT_EQ(ParseKeyCode("QQ"), std::nullopt);
    EXPECT_EQ(ParseKeyCode(""), std::nullopt);
}

} // namespace
