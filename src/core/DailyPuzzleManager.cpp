/*
 * Turns the wall clock into a puzzle number, the number into a word from the daily list, and a
 * played board into a saved result and a share text. The number is the key throughout: callers
 * pass it back in, so a game begun before midnight stays tied to its own day. Boards and results
 * live in one record, loaded in Awake, and a finished day in it closes that day to further board
 * saves.
 */
#include "core/DailyPuzzleManager.h"

#include <spdlog/spdlog.h>

#include <exception>

#include "core/DailyCalendar.h"
#include "core/GuessEvaluation.h"
#include "core/LevelRules.h"
#include "core/WordListFile.h"
#include "platform/io/Paths.h"
#include "platform/io/WallClock.h"
#include "storage/SaveFiles.h"

namespace Tessory::Managers {

using Data::DailyCalendar;

void DailyPuzzleManager::Awake() {
    ClaimInstance(this);
    Data::SaveFiles::LoadFromFile(*_record);
}

void DailyPuzzleManager::OnDestroy() {
    ReleaseInstance();
}

int DailyPuzzleManager::TodayNumber() const {
    return DailyCalendar::PuzzleNumber(engine::WallClock::UtcNow());
}

std::string DailyPuzzleManager::WordOf(int p_number) {
    if (!_wordsRead) {
        // Read on first use: a player who never opens the daily never pays for it.
        _wordsRead = true;
        // The flag is already set, so a failed read is not repeated: the list stays empty and
        // later calls return an empty word.
        const auto path = engine::Paths::StreamingAssetsPath() / FOLDER_NAME / FILE_NAME;
        try {
            for (std::string& word : Data::WordListFile::ReadUpperCaseLines(path)) {
                // Skipped lines do not count as days: puzzle 3 takes the third playable word, so a
                // change to this test can shift the words of later days.
                if (Data::WordListFile::IsPlayableWord(word)) {
                    _words.push_back(std::move(word));
                }
            }
        } catch (const std::exception& e) {
            spdlog::error("[DailyPuzzle] The daily list cannot be read: {}", e.what());
        }
        if (_words.empty()) {
            spdlog::error("[DailyPuzzle] No daily puzzle: the daily list holds no playable word");
        }
    }
    return DailyCalendar::WordOf(p_number, _words);
}

int DailyPuzzleManager::TakeResultNumber() {
    // 0 can mean "none set" because puzzle numbers start at 1.
    const int number = _resultNumber > 0 ? _resultNumber : TodayNumber();
    _resultNumber = 0;
    return number;
}

bool DailyPuzzleManager::IsAvailable() {
    return !WordOf(TodayNumber()).empty();
}

bool DailyPuzzleManager::HasBoardFor(int p_number) const {
    return _record->Exists() && _record->daily.puzzleNumber == p_number && !IsDone(p_number) &&
           _record->LimitsProblem().empty();
}

bool DailyPuzzleManager::HasJudgedRowToday() const {
    const int today = TodayNumber();
    // The order matters: the rows are looked at only once HasBoardFor has accepted the record.
    return HasBoardFor(today) && LevelRules::HasJudgedSavedRow(*_record->boardStatus);
}

void DailyPuzzleManager::SaveBoard(int p_number, std::shared_ptr<BoardStatus> p_board, std::string p_word,
                                   std::shared_ptr<std::vector<HintStatus>> p_hints) {
    // A save that comes after Finish is dropped.
    if (IsDone(p_number)) {
        return;
    }
    // Set before the save, so that the board is stored under the day HasBoardFor will compare.
    _record->daily.puzzleNumber = p_number;
    _record->SaveBoardData(std::move(p_board), std::move(p_word), std::move(p_hints));
}

void DailyPuzzleManager::Finish(int p_number, std::string p_word, std::vector<std::string> p_guesses,
                                bool p_won, bool p_hardMode) {
    Data::DailyResult result;
    result.number = p_number;
    result.word = std::move(p_word);
    result.guesses = std::move(p_guesses);
    result.won = p_won;
    result.hardMode = p_hardMode;
    // Not moved, since the log line below still reads the guesses.
    _record->Finish(result);
    spdlog::debug("[DailyPuzzle] Puzzle {} {} in {} rows", p_number, p_won ? "solved" : "lost",
                  result.guesses.size());
}

std::string DailyPuzzleManager::ShareText(int p_number, const Managers::ShareText::Squares& p_squares) {
    const Data::DailyResult* result = _record->ResultOf(p_number);
    if (result == nullptr || result->guesses.empty()) {
        return {};
    }
    std::vector<std::string> rows;
    for (const std::string& guess : result->guesses) {
        std::string states;
        for (const E_LetterState state : GuessEvaluation::Evaluate(result->word, guess)) {
            // Any state but the two spots becomes N: one CorrectSpot, one IncorrectSpot and three
            // others give "CINNN".
            states += state == E_LetterState::CorrectSpot     ? 'C'
                      : state == E_LetterState::IncorrectSpot ? 'I'
                                                              : 'N';
        }
        rows.push_back(std::move(states));
    }
    // The daily puzzle gives no hints.
    const std::string title = Managers::ShareText::TitleLine(
        "Daily " + std::to_string(p_number), result->won ? static_cast<int>(result->guesses.size()) : 0,
        result->hardMode, 0);
    // The title received 0 rows for a lost day, however many guesses it holds, and 3 for a win in
    // three.
    return Managers::ShareText::Build(title, rows, p_squares);
}

} // namespace Tessory::Managers
