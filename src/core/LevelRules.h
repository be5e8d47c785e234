#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/BoardStatus.h"
#include "core/E_KeyCode.h"
#include "core/HintStatus.h"
#include "core/WordIndex.h"

namespace Tessory::Managers {

// What a row in hand would meet if it were submitted now, in the order it is tested.
enum class E_RowCheck { NoRow, NotEnoughLetters, NotInWordList, BreaksHardMode, Ready };

struct RowCheck {
    E_RowCheck verdict = E_RowCheck::NoRow;
    // The sentence the player is shown ("Not enough letters", a hard-mode rule), or empty.
    std::string message;
    friend bool operator==(const RowCheck&, const RowCheck&) = default;
};

// The outcome of a judged row.
enum class E_Submission { Won, NextRow, Lost };

// What one key press did to the row in hand.
struct TypeOutcome {
    enum class E_Kind { Nothing, Typed, Erased } kind = E_Kind::Nothing;
    int column = -1; // the box the letter went into or came out of
    std::string letter;
    bool rowFull = false;
    friend bool operator==(const TypeOutcome&, const TypeOutcome&) = default;
};

// One level's state and rules, apart from any widget, sound, ad or screen: the level word,
// the row in hand and the letter index, won or lost, the dictionary test of a full row, the
// hard-mode check, what a hint reveals and the outcome of a submission. The rows' letters and
// the hints are the board's shared records (the saved game holds the same objects), so they
// are handed to each question rather than copied in.
class LevelRules {
public:
    // Is this a known word (the dictionary or a level word)?
    using WordTest = std::function<bool(const std::string&)>;

    static constexpr const char* NOT_IN_WORD_LIST = "Not in word list";
    static constexpr const char* NOT_ENOUGH_LETTERS = "Not enough letters";

    std::string levelWord;
    int currentRow = 0;
    WordIndex letterIndex;
    // Also set when a daily puzzle is lost: the board is finished either way.
    bool isWon = false;
    // The sixth row was judged wrong and the level waits for try again or the reveal.
    bool isLost = false;

    bool IsWordComplete() const { return letterIndex.Index == WordIndex::LAST; }

    // A letter goes into the next box of p_row, Backspace takes the last one out; a full row
    // takes no letter, an empty one loses none.
    TypeOutcome Type(RowStatus& p_row, E_KeyCode p_key);

    // The level word, or any word p_isKnownWord knows: a broken dictionary cannot make a
    // level unwinnable.
    bool IsAcceptedGuess(const std::string& p_word, const WordTest& p_isKnownWord) const;
    // The first hard-mode rule the row in hand breaks, empty when it keeps them all.
    std::string HardModeProblem(const BoardStatus& p_board, const std::vector<HintStatus>& p_hints,
                                bool p_hardMode) const;
    RowCheck CheckRow(const BoardStatus& p_board, const std::vector<HintStatus>& p_hints, bool p_hardMode,
                      const WordTest& p_isKnownWord) const;
    // The outcome of judging p_guess in the current row (the state is not changed).
    E_Submission Judge(const std::string& p_guess) const;

    // The key of the level word's letter at p_position, if there is one.
    std::optional<E_KeyCode> LetterCode(int p_position) const;
    // The position a hint fills now, or nothing on a full row or past the level word.
    std::optional<int> HintPosition() const;

    // A row has been judged (or p_judging: is being judged) and the board is not won.
    bool HasJudgedRow(bool p_judging) const { return !isWon && (currentRow > 0 || p_judging); }
    // Every saved row but the last has been judged.
    static bool HasJudgedSavedRow(const BoardStatus& p_board) { return p_board.rowsData.size() > 1; }

    static std::string RowWord(const RowStatus& p_row);
    std::string CurrentWord(const BoardStatus& p_board) const;
    // The guesses of the rows up to and including the current one.
    std::vector<std::string> RowWords(const BoardStatus& p_board) const;

    // A saved board of six rows is a loss when its record says so; a record from before the
    // flag was written asks p_olderLoss about its rows.
    static bool IsSavedLoss(const BoardStatus& p_board, std::optional<bool> p_isLost,
                            const std::function<bool(const std::vector<std::string>&)>& p_olderLoss);
};

} // namespace Tessory::Managers
