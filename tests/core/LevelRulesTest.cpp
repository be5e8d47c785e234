/*
 * Puts the level rules through their verdicts on a board built in memory, with CRANE as the level
 * word. The fixture fills a board and a set of hints, then points the rules at the last row. The
 * rules object holds the row number, letter index and won flag, while the board and hints are
 * handed in with each call, so both sides have to agree before a test asks for anything. Verdicts
 * that vary with the input are kept in tables of cases, and the dictionary is a function over five
 * fixed words, so no word file is read.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/LevelRules.h"

using namespace Tessory::Managers;

namespace {

// Makes one box per character, so "SLAT" gives four boxes and an empty text gives a row with none.
// The parsed key code is dereferenced without a check, so p_letters may hold only characters that
// name a key.
RowStatus Row(const std::string& p_letters) {
    RowStatus row;
    for (const char letter : p_letters) {
        const std::string name(1, letter);
        row.wordData.emplace_back(name, *ParseKeyCode(name));
    }
    return row;
}

// A level on CRANE with p_rows begun (the last one in hand) and p_hints shown.
struct Level {
    LevelRules rules;
    BoardStatus board;
    // One hint per letter of the level word. The constructor writes into this vector by position
    // in p_hints, so that text must not be longer than five characters.
    std::vector<HintStatus> hints = std::vector<HintStatus>(5);

    explicit Level(const std::vector<std::string>& p_rows, const std::string& p_hints = ".....") {
        rules.levelWord = "CRANE";
        for (const std::string& letters : p_rows) {
            board.rowsData.push_back(Row(letters));
        }
        // The row in hand is the last one: one row gives 0, two give 1, no rows give -1.
        rules.currentRow = static_cast<int>(p_rows.size()) - 1;
        // The index is that of the last filled box, not of the next free one: "SLAT" gives 3 and
        // an empty row gives -1. The size is cast before the subtraction because it is unsigned
        // and would wrap round at zero.
        rules.letterIndex.Set(p_rows.empty() ? -1 : static_cast<int>(p_rows.back().size()) - 1);
        for (std::size_t p = 0; p < p_hints.size(); ++p) {
            hints[p].isHint = p_hints[p] != '.';
        }
    }
};

// CRANE is left out on purpose of the test: the case that finds the level word ready can then pass
// only if the rules accept it without the dictionary's consent.
const LevelRules::WordTest DICTIONARY = [](const std::string& p_word) {
    static const std::set<std::string> words{"SLATE", "TRACE", "CHILD", "FLUSH", "ACORN"};
    return words.count(p_word) > 0;
};

struct CheckCase {
    const char* why;
    std::vector<std::string> rows;
    bool hardMode;
    E_RowCheck verdict;
    const char* message;
};

// CHILD has its C where CRANE has it, so in hard mode the next row must start with C. QQQQQ breaks
// that rule as well as being no word, and its verdict shows that the word list is asked first.
const CheckCase CHECK_CASES[] = {
    {"an empty row is not enough", {""}, false, E_RowCheck::NotEnoughLetters, "Not enough letters"},
    {"four letters are not enough", {"SLAT"}, false, E_RowCheck::NotEnoughLetters, "Not enough letters"},
    {"five letters the dictionary lacks", {"QQQQQ"}, false, E_RowCheck::NotInWordList, "Not in word list"},
    {"a dictionary word is ready", {"SLATE"}, false, E_RowCheck::Ready, ""},
    {"the level word is ready whatever the dictionary", {"CRANE"}, false, E_RowCheck::Ready, ""},
    {"not a word comes before a hard-mode rule",
     {"CHILD", "QQQQQ"},
     true,
     E_RowCheck::NotInWordList,
     "Not in word list"},
    {"hard mode refuses a dropped green",
     {"CHILD", "SLATE"},
     true,
     E_RowCheck::BreaksHardMode,
     "1st letter must be C"},
    {"the same row is ready with hard mode off", {"CHILD", "SLATE"}, false, E_RowCheck::Ready, ""},
};

TEST(LevelRules, ChecksTheRowInHandInTheOrderASubmissionMeetsIt) {
    for (const CheckCase& c : CHECK_CASES) {
        const Level level(c.rows);
        EXPECT_EQ(level.rules.CheckRow(level.board, level.hints, c.hardMode, DICTIONARY),
                  (RowCheck{c.verdict, c.message}))
            << c.why;
    }
}

TEST(LevelRules, ARowThatIsNotOnTheBoardIsNoRow) {
    Level level({"SLATE"});
    level.rules.currentRow = 1; // a finished board whose rows were cleared
    EXPECT_EQ(level.rules.CheckRow(level.board, level.hints, false, DICTIONARY).verdict, E_RowCheck::NoRow);
    // Now the other way round: the row number is that of a first row, but the board has no rows at
    // all.
    level.board.rowsData.clear();
    level.rules.currentRow = 0;
    EXPECT_EQ(level.rules.CheckRow(level.board, level.hints, false, DICTIONARY).verdict, E_RowCheck::NoRow);
}

TEST(LevelRules, AShownHintIsAHardModeRule) {
    // SLATE is the only row, and it is still in hand, so no earlier guess sets a rule and only the
    // shown hints can. It has S where CRANE has C and L where CRANE has R, so either hint is
    // broken by it.
    const struct {
        const char* hints;
        bool hardMode;
        const char* broken;
    } cases[] = {{".....", true, ""},
                 {"C....", true, "1st letter must be C"},
                 {".R...", true, "2nd letter must be R"},
                 {"C....", false, ""}};
    for (const auto& c : cases) {
        const Level level({"SLATE"}, c.hints);
        EXPECT_EQ(level.rules.HardModeProblem(level.board, level.hints, c.hardMode), c.broken) << c.hints;
    }
}

struct JudgeCase {
    const char* why;
    int row;
    const char* guess;
    E_Submission outcome;
};

// Rows count from 0 here, so 5 is the sixth and last. The level word wins even there, which means
// the win has to be decided before the row number is looked at.
const JudgeCase JUDGE_CASES[] = {
    {"the level word wins in the first row", 0, "CRANE", E_Submission::Won},
    {"the level word wins in the sixth row", 5, "CRANE", E_Submission::Won},
    {"a wrong guess opens the next row", 0, "SLATE", E_Submission::NextRow},
    {"a wrong fifth row opens the sixth", 4, "SLATE", E_Submission::NextRow},
    {"a wrong sixth row loses", 5, "SLATE", E_Submission::Lost},
};

TEST(LevelRules, JudgesAGuessByItsRow) {
    for (const JudgeCase& c : JUDGE_CASES) {
        LevelRules rules;
        rules.levelWord = "CRANE";
        rules.currentRow = c.row;
        EXPECT_EQ(rules.Judge(c.guess), c.outcome) << c.why;
    }
}

TEST(LevelRules, TypesIntoTheRowUntilItIsFullAndErasesBackToEmpty) {
    Level level({""});
    // Type changes the row it is given and moves the letter index in the rules with it. This is a
    // reference into the board, so CurrentWord sees the typed letters.
    RowStatus& row = level.board.rowsData[0];
    for (const char* letter : {"S", "L", "A", "T"}) {
        const TypeOutcome typed = level.rules.Type(row, *ParseKeyCode(letter));
        EXPECT_EQ(typed.kind, TypeOutcome::E_Kind::Typed);
        EXPECT_FALSE(typed.rowFull);
    }
    // The fifth letter goes into box 4, and the outcome already reports the row as full with the
    // key that fills it.
    EXPECT_EQ(level.rules.Type(row, E_KeyCode::E), (TypeOutcome{TypeOutcome::E_Kind::Typed, 4, "E", true}));
    EXPECT_EQ(level.rules.Type(row, E_KeyCode::Q), (TypeOutcome{TypeOutcome::E_Kind::Nothing, -1, "", true}))
        << "a full row takes no letter";
    EXPECT_EQ(level.rules.CurrentWord(level.board), "SLATE");

    // Erasing reports the box that was emptied and the letter it held, so E comes back with index
    // 4 although the letter index has moved on to 3.
    EXPECT_EQ(level.rules.Type(row, E_KeyCode::Backspace),
              (TypeOutcome{TypeOutcome::E_Kind::Erased, 4, "E", false}));
    for (int i = 0; i < 4; ++i) {
        level.rules.Type(row, E_KeyCode::Backspace);
    }
    EXPECT_TRUE(row.wordData.empty());
    EXPECT_EQ(level.rules.letterIndex.Index, -1);
    EXPECT_EQ(level.rules.Type(row, E_KeyCode::Backspace).kind, TypeOutcome::E_Kind::Nothing)
        << "an empty row loses nothing";
}

TEST(LevelRules, AHintFillsTheNextBoxUntilTheRowIsFull) {
    // The next box is one past the letter index: "CR" leaves the index at 1 and gives 2. "CRANE"
    // leaves it at 4, and there is no box 5 to hint.
    const struct {
        const char* typed;
        std::optional<int> position;
    } cases[] = {{"", 0}, {"CR", 2}, {"CRAN", 4}, {"CRANE", std::nullopt}};
    for (const auto& c : cases) {
        const Level level({c.typed});
        EXPECT_EQ(level.rules.HintPosition(), c.position) << c.typed;
    }
    Level shortWord({""});
    shortWord.rules.levelWord = "";
    EXPECT_EQ(shortWord.rules.HintPosition(), std::nullopt) << "a level word without that letter";
}

TEST(LevelRules, ARowIsJudgedOnceTheFirstIsSubmittedUntilTheLevelIsWon) {
    Level level({""});
    // The argument tells whether the current row is being judged, which matters only while the
    // first row is in hand. From the second row on there is a judged row regardless, and a won
    // level overrules both.
    EXPECT_FALSE(level.rules.HasJudgedRow(false));
    EXPECT_TRUE(level.rules.HasJudgedRow(true)) << "the first row being judged";
    level.rules.currentRow = 1;
    EXPECT_TRUE(level.rules.HasJudgedRow(false));
    level.rules.isWon = true;
    EXPECT_FALSE(level.rules.HasJudgedRow(true));
}

TEST(LevelRules, ASavedBoardIsLostByItsFlagOrForAnOlderRecordByWhatTheStatisticsSay) {
    const Level six({"SLATE", "TRACE", "CHILD", "FLUSH", "ACORN", "SLATE"});
    const Level five({"SLATE", "TRACE", "CHILD", "FLUSH", "ACORN"});
    bool asked = false;
    // Stands in for the statistics and notes that it was asked. The order of the checks below
    // matters, because the flag must still be false after the two calls that pass a known answer.
    const auto older = [&asked](const std::vector<std::string>& p_words) {
        asked = true;
        return p_words.size() == 6 && p_words.back() == "SLATE";
    };
    EXPECT_TRUE(LevelRules::IsSavedLoss(six.board, true, older));
    EXPECT_FALSE(LevelRules::IsSavedLoss(six.board, false, older));
    EXPECT_FALSE(asked) << "a record with the flag is not second-guessed";
    EXPECT_TRUE(LevelRules::IsSavedLoss(six.board, std::nullopt, older));
    EXPECT_TRUE(asked);
    EXPECT_FALSE(LevelRules::IsSavedLoss(five.board, true, older)) << "only six rows can be a loss";
}

} // namespace
