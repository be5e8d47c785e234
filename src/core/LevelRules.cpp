/*
 * Applies the rules of one level to rows the caller owns. Type edits the row in hand and moves
 * letterIndex with it; CheckRow then says whether that row may be submitted, and Judge gives the
 * result of a guess. Only Type changes anything: moving currentRow on and setting isWon or isLost
 * is left to the caller.
 */
#include "core/LevelRules.h"

#include "core/BoardSize.h"
#include "core/HardModeRules.h"

namespace Tessory::Managers {

TypeOutcome LevelRules::Type(RowStatus& p_row, E_KeyCode p_key) {
    TypeOutcome outcome;
    if (p_key == E_KeyCode::Backspace) {
        // A negative index means no box is filled, so the outcome stays Nothing.
        if (letterIndex.Index < 0) {
            return outcome;
        }
        outcome.kind = TypeOutcome::E_Kind::Erased;
        // Taken before Decrease, so it names the box being emptied and not the one before it.
        outcome.column = letterIndex.Index;
        // pop_back on an empty vector is undefined. If the row holds fewer letters than the index
        // says, the index still steps back and the outcome is Erased with an empty letter.
        if (!p_row.wordData.empty()) {
            outcome.letter = p_row.wordData.back().letterString;
            p_row.wordData.pop_back();
        }
        letterIndex.Decrease();
        return outcome;
    }
    if (IsWordComplete()) {
        // A refused letter reports rowFull with kind Nothing, while the letter that fills the last
        // box reports rowFull with kind Typed.
        outcome.rowFull = true;
        return outcome;
    }
    letterIndex.Increase();
    outcome.kind = TypeOutcome::E_Kind::Typed;
    outcome.column = letterIndex.Index;
    outcome.letter = KeyCodeName(p_key);
    p_row.wordData.emplace_back(outcome.letter, p_key);
    outcome.rowFull = IsWordComplete();
    return outcome;
}

bool LevelRules::IsAcceptedGuess(const std::string& p_word, const WordTest& p_isKnownWord) const {
    // Calling an empty std::function throws, so it is tested first; without a word test only the
    // level word passes.
    return p_word == levelWord || (p_isKnownWord && p_isKnownWord(p_word));
}

std::string LevelRules::HardModeProblem(const BoardStatus& p_board, const std::vector<HintStatus>& p_hints,
                                        bool p_hardMode) const {
    if (!p_hardMode) {
        return {};
    }
    std::vector<std::string> judged;
    // Stops before currentRow: the row in hand is the guess being tested, not one of the judged
    // rows.
    for (int r = 0; r < currentRow && r < static_cast<int>(p_board.rowsData.size()); ++r) {
        judged.push_back(RowWord(p_board.rowsData[static_cast<std::size_t>(r)]));
    }
    // A dot is no letter, so it marks a position without a hint. For the level word CRANE with a
    // hint at position 1 this becomes ".R...".
    std::string hints(BoardSize::WORD_LENGTH, '.');
    for (std::size_t p = 0; p < hints.size() && p < p_hints.size() && p < levelWord.size(); ++p) {
        if (p_hints[p].isHint) {
            hints[p] = levelWord[p];
        }
    }
    return HardModeRules::FirstBrokenRule(levelWord, judged, hints, CurrentWord(p_board));
}

RowCheck LevelRules::CheckRow(const BoardStatus& p_board, const std::vector<HintStatus>& p_hints,
                              bool p_hardMode, const WordTest& p_isKnownWord) const {
    if (currentRow < 0 || static_cast<std::size_t>(currentRow) >= p_board.rowsData.size()) {
        return {E_RowCheck::NoRow, {}};
    }
    if (!IsWordComplete()) {
        return {E_RowCheck::NotEnoughLetters, NOT_ENOUGH_LETTERS};
    }
    if (!IsAcceptedGuess(CurrentWord(p_board), p_isKnownWord)) {
        return {E_RowCheck::NotInWordList, NOT_IN_WORD_LIST};
    }
    // Tested last, so an unknown word is reported as such even when it also breaks a hard-mode
    // rule.
    if (std::string problem = HardModeProblem(p_board, p_hints, p_hardMode); !problem.empty()) {
        return {E_RowCheck::BreaksHardMode, std::move(problem)};
    }
    return {E_RowCheck::Ready, {}};
}

E_Submission LevelRules::Judge(const std::string& p_guess) const {
    if (p_guess == levelWord) {
        return E_Submission::Won;
    }
    // Rows count from 0: of six rows, a wrong guess in row 4 gives NextRow and in row 5 gives
    // Lost. A right guess in the last row has already returned Won.
    return currentRow < BoardSize::ROWS - 1 ? E_Submission::NextRow : E_Submission::Lost;
}

std::optional<E_KeyCode> LevelRules::LetterCode(int p_position) const {
    if (p_position < 0 || static_cast<std::size_t>(p_position) >= levelWord.size()) {
        return std::nullopt;
    }
    const auto code = ParseKeyCode(std::string(1, levelWord[static_cast<std::size_t>(p_position)]));
    if (!code || *code == E_KeyCode::Backspace) {
        return std::nullopt;
    }
    return code;
}

std::optional<int> LevelRules::HintPosition() const {
    // A full row is ruled out before LetterCode is asked about the hint's position.
    if (letterIndex.Index >= WordIndex::LAST || !LetterCode(letterIndex.HintIndex())) {
        return std::nullopt;
    }
    return letterIndex.HintIndex();
}

std::string LevelRules::RowWord(const RowStatus& p_row) {
    std::string word;
    for (const WordLetterData& letter : p_row.wordData) {
        word += letter.letterString;
    }
    return word;
}

std::string LevelRules::CurrentWord(const BoardStatus& p_board) const {
    if (currentRow < 0 || static_cast<std::size_t>(currentRow) >= p_board.rowsData.size()) {
        return {};
    }
    return RowWord(p_board.rowsData[static_cast<std::size_t>(currentRow)]);
}

std::vector<std::string> LevelRules::RowWords(const BoardStatus& p_board) const {
    std::vector<std::string> words;
    // Includes the row in hand, unlike the loop in HardModeProblem, so the last word may be
    // partial or empty.
    for (int r = 0; r <= currentRow && r < static_cast<int>(p_board.rowsData.size()); ++r) {
        words.push_back(RowWord(p_board.rowsData[static_cast<std::size_t>(r)]));
    }
    return words;
}

bool LevelRules::IsSavedLoss(const BoardStatus& p_board, std::optional<bool> p_isLost,
                             const std::function<bool(const std::vector<std::string>&)>& p_olderLoss) {
    if (p_board.rowsData.size() != BoardSize::ROWS) {
        return false;
    }
    // Tests whether the flag was recorded, not its value: a recorded false is final and
    // p_olderLoss is not asked.
    if (p_isLost) {
        return *p_isLost;
    }
    std::vector<std::string> words;
    for (const RowStatus& row : p_board.rowsData) {
        words.push_back(RowWord(row));
    }
    return p_olderLoss && p_olderLoss(words);
}

} // namespace Tessory::Managers
