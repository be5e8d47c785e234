/*
 * Runs the board of one level or daily puzzle, from its start to the result screen. StartLevel
 * restores a saved board or begins a new one, key presses change the current row through _rules
 * and then the boxes and buttons, and a submission runs as a coroutine that flips the boxes,
 * judges the row and opens the next row or ends the game. _rules holds the word, the position and
 * the outcome, boardStatus the typed letters, and _isDaily chooses between the two kinds of
 * ending. Task handles keep these steps from overlapping and are killed before another level
 * begins.
 */
#include "screens/BoardManager.h"

#include <algorithm>

#include <spdlog/spdlog.h>

#include "ads/AdmobManager.h"
#include "ads/FirebaseManager.h"
#include "assets/DataManager.h"
#include "audio/AudioManager.h"
#include "core/DailyPuzzleManager.h"
#include "core/GameSettings.h"
#include "core/GameplayData.h"
#include "core/GuessEvaluation.h"
#include "core/KeyboardManager.h"
#include "core/LevelsDatabaseSO.h"
#include "core/SavedGameSO.h"
#include "core/SoftCloseEvents.h"
#include "core/WordListFile.h"
#include "core/WordsDictionarySO.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Tween.h"
#include "platform/sdk/Haptics.h"
#include "screens/LetterBox.h"
#include "screens/MultiTargetButton.h"
#include "screens/ScreenBase.h"
#include "screens/ScreensManager.h"
#include "screens/Toast.h"

namespace Tessory::Managers {

using engine::HapticPreset;
using engine::Haptics;

void BoardManager::Awake() {
    ClaimInstance(this);
    // Only the player's presses arrive through the keyboard; hints and the reveal type by
    // calling KeyPressedHandle themselves, so holding back this path leaves them alone.
    _keyPressedSubscription = KeyboardManager::OnKeyPressed.Join([this](E_KeyCode p_KeyCode) {
        if (!IsPlayerInputRefused()) {
            KeyPressedHandle(p_KeyCode);
        }
    });
    _rewardedAdLoadedSubscription =
        AdmobManager::OnRewardedAdLoaded.Join([this] { UpdateSkipButtonStatusHandle(); });
    _beforeSoftCloseSubscription =
        SoftCloseEvents::OnBeforeSoftClose.Join([this] { BeforeSoftCloseHandle(); });

    // A board of the wrong shape is reported but not refused. The state and hint lists are brought
    // to five entries below, while missing boxes stay missing and Box answers null for them.
    const std::size_t positions = BoardSize::WORD_LENGTH;
    bool boxesComplete = wordBoxesList.size() == BoardSize::ROWS;
    for (const WordBoxes& row : wordBoxesList) {
        boxesComplete = boxesComplete && row.letterBoxesList.size() == positions;
    }
    if (!boxesComplete || wordLettersStateList.size() != positions || !hintStatus ||
        hintStatus->size() != positions) {
        spdlog::error("[BoardManager] The board needs 6 rows of 5 boxes, 5 state entries and 5 hint entries");
    }
    wordLettersStateList.resize(positions, E_LetterState::Base);
    if (!hintStatus) {
        hintStatus = std::make_shared<std::vector<HintStatus>>();
    }
    // After this hintStatus is not null and has one entry a letter, which StartLevel and
    // RecordFinishedGame rely on when they go through it without a check.
    hintStatus->resize(positions);
}

// The tasks and subscriptions hold lambdas that capture this, so they are ended before the object
// goes away.
void BoardManager::OnDestroy() {
    KillLevelTasks();
    _keyPressedSubscription.Leave();
    _rewardedAdLoadedSubscription.Leave();
    _beforeSoftCloseSubscription.Leave();
    ReleaseInstance();
}

// isWon also marks a lost daily puzzle, so it stands for "finished" here. The pause before the
// result screen is covered too, since the submission is still running then.
bool BoardManager::IsInputHeldBack() const {
    return _rules.isWon || _submitWordHandle.IsRunning() || _revealWordHandle.IsRunning() ||
           _loadSavedGameHandle.IsRunning();
}

// The running submission is passed along because currentRow moves on only after the boxes have
// flipped; the position alone would lag behind what the player already sees.
bool BoardManager::HasJudgedRow() const {
    return _rules.HasJudgedRow(_submitWordHandle.IsRunning());
}

// Looks in three places: the board on an open game screen, the saved regular game and today's
// daily puzzle. One judged row in any of them is enough, and it can be asked while no board
// exists.
bool BoardManager::IsAnyRowJudged() {
    const ScreensManager* screens = ScreensManager::Instance();
    const bool gameOpen =
        screens != nullptr && screens->gameScreen != nullptr && screens->gameScreen->IsOpenOrOpening();
    if (gameOpen && Instance() != nullptr && Instance()->HasJudgedRow()) {
        return true;
    }
    if (Data::DataManager::Instance() != nullptr) {
        const Data::SavedGameSO& saved = Data::DataManager::SavedGame();
        if (saved.Exists() && saved.boardStatus && LevelRules::HasJudgedSavedRow(*saved.boardStatus)) {
            return true;
        }
    }
    const DailyPuzzleManager* daily = DailyPuzzleManager::Instance();
    return daily != nullptr && daily->HasJudgedRowToday();
}

void BoardManager::PlayHaptic(HapticPreset p_preset) {
    if (Data::GameSettings::Haptics()) {
        Haptics::Play(p_preset);
    }
}

// Without a board or hints there is nothing to compare, and the empty string stands for no
// problem.
std::string BoardManager::HardModeProblem() const {
    if (!boardStatus || !hintStatus) {
        return {};
    }
    return _rules.HardModeProblem(*boardStatus, *hintStatus, Data::GameSettings::HardMode());
}

// Moves the parent of the row's first box, so the boxes shake together. The id carries the row
// number: a new shake replaces one on the same row and leaves other rows alone.
void BoardManager::ShakeRow(int p_row) {
    LetterBox* first = Box(p_row, 0);
    engine::GameObject* row = first != nullptr ? first->gameObject().Parent() : nullptr;
    if (row == nullptr) {
        return;
    }
    const std::string id = "RowShake_" + std::to_string(p_row);
    engine::Tweens::Kill(id);
    // Rows rest centred; a shake cut short must not leave the row off centre.
    engine::RectTransform& rect = row->Rect();
    rect.anchoredPosition.x = 0;
    // Only x is read and written, so the row keeps its height on the board during the shake.
    engine::Tweens::Punch(
        row,
        [&rect] {
            return engine::Vec3{rect.anchoredPosition.x, 0, 0};
        },
        [&rect](engine::Vec3 p_value) { rect.anchoredPosition.x = p_value.x; }, {SHAKE_DISTANCE, 0, 0},
        SHAKE_DURATION, SHAKE_VIBRATO, 1)
        .SetId(id);
}

// Answers null outside the board instead of failing, and callers test for it. Negative numbers are
// turned away before the casts, which would make huge indexes of them.
LetterBox* BoardManager::Box(int p_row, int p_column) const {
    if (p_row < 0 || p_column < 0 || static_cast<std::size_t>(p_row) >= wordBoxesList.size()) {
        return nullptr;
    }
    const auto& row = wordBoxesList[static_cast<std::size_t>(p_row)].letterBoxesList;
    return static_cast<std::size_t>(p_column) < row.size() ? row[static_cast<std::size_t>(p_column)]
                                                           : nullptr;
}

// The pointer leads into rowsData, so it must not be kept across NewRowData or ResetBoard: adding
// a row may move the storage, and a reset replaces the whole board.
RowStatus* BoardManager::CurrentRowStatus() {
    if (!boardStatus || _rules.currentRow < 0 ||
        static_cast<std::size_t>(_rules.currentRow) >= boardStatus->rowsData.size()) {
        return nullptr;
    }
    return &boardStatus->rowsData[static_cast<std::size_t>(_rules.currentRow)];
}

const RowStatus* BoardManager::CurrentRowStatus() const {
    // The cast only reuses the lookup above, which changes nothing; the result is const again for
    // the caller.
    return const_cast<BoardManager*>(this)->CurrentRowStatus();
}

std::optional<E_KeyCode> BoardManager::LevelLetterCode(int p_index) const {
    return _rules.LetterCode(p_index);
}

// Ends whatever still acts on the board. A submission left running would otherwise judge or finish
// the next level after its pause.
void BoardManager::KillLevelTasks() {
    _submitWordHandle.Kill();
    _revealWordHandle.Kill();
    _showHintsHandle.Kill();
    _loadSavedGameHandle.Kill();
}

// Turns the board into a statistics record. It has to run before CompleteLevel and before the save
// is deleted, while the current level and the rows still belong to the game just ended.
void BoardManager::RecordFinishedGame(Data::E_GameOutcome p_outcome) {
    Data::FinishedGame game;
    game.level = Data::DataManager::GameplayData().CurrentLevel();
    game.levelWord = _rules.levelWord;
    game.outcome = p_outcome;
    game.isHardMode = Data::GameSettings::HardMode();
    game.hints = static_cast<int>(std::count_if(hintStatus->begin(), hintStatus->end(),
                                                [](const HintStatus& p_hint) { return p_hint.isHint; }));
    // A skip's last row is the revealed word, not a guess.
    const int playedRows =
        p_outcome == Data::E_GameOutcome::Skipped ? _rules.currentRow : _rules.currentRow + 1;
    for (int r = 0; r < playedRows && static_cast<std::size_t>(r) < boardStatus->rowsData.size(); ++r) {
        Data::FinishedRow row;
        for (const WordLetterData& letter : boardStatus->rowsData[static_cast<std::size_t>(r)].wordData) {
            row.letters += letter.letterString;
        }
        // Rows that are not full are left out, as they cannot be compared with the word letter by
        // letter.
        if (row.letters.size() != static_cast<std::size_t>(GuessEvaluation::WORD_LENGTH)) {
            continue;
        }
        // The colours are worked out again from the letters, since wordLettersStateList holds only
        // the row flipped last.
        for (const E_LetterState state : GuessEvaluation::Evaluate(_rules.levelWord, row.letters)) {
            row.states += state == E_LetterState::CorrectSpot     ? 'C'
                          : state == E_LetterState::IncorrectSpot ? 'I'
                                                                  : 'N';
        }
        game.rows.push_back(std::move(row));
    }
    if (p_outcome == Data::E_GameOutcome::Won) {
        // Counted from 1: with four full rows recorded, the win is in row 4.
        game.winRow = static_cast<int>(game.rows.size());
    }
    try {
        // A failure is caught here because it would otherwise leave through C_SubmitWord and stop
        // the level from being completed.
        Data::DataManager::StatisticsData().RecordAndSave(game);
    } catch (const std::exception& e) {
        // The level goes on; only its statistics are lost.
        spdlog::error("[BoardManager] The statistics were not saved: {}", e.what());
    }
}

// The order matters: old tasks end first, then the flags and board are cleared, then the kind of
// game is settled, and only then is a board restored or begun. The word and its letter counts must
// be in place before a row can be judged.
void BoardManager::StartLevel() {
    // Whatever the last level still had running belongs to it.
    KillLevelTasks();
    _rules.isWon = false;
    _rules.isLost = false;
    ResetBoard();

    DailyPuzzleManager* daily = DailyPuzzleManager::Instance();
    _isDaily = daily != nullptr && daily->IsPlaying();
    // The number is kept for the whole game, so a puzzle finished after midnight is still filed
    // under the day it was started.
    _dailyNumber = _isDaily ? daily->TodayNumber() : 0;

    bool restored = false;
    if (_isDaily) {
        // Only the board of this very day comes back; another day's (a clock set back or
        // forward) is left alone.
        if (daily->HasBoardFor(_dailyNumber)) {
            LoadSavedGame();
            restored = true;
        }
    } else if (const Data::SavedGameSO& saved = Data::DataManager::SavedGame(); saved.Exists()) {
        // An empty answer means the save fits the board. Otherwise the reason is logged and the
        // code goes on as if there were no save.
        const std::string problem = saved.LimitsProblem();
        if (problem.empty()) {
            LoadSavedGame();
            restored = true;
        } else {
            spdlog::error("[BoardManager] The saved board cannot be restored ({}); the level starts anew",
                          problem);
        }
    }
    if (!restored) {
        // Hints belong to the word, so a new board starts without them. The entries are cleared in
        // place, keeping one for each letter.
        for (HintStatus& hint : *hintStatus) {
            hint.isHint = false;
        }
        if (_isDaily) {
            _rules.levelWord = daily->WordOf(_dailyNumber);
        } else {
            const int level = Data::DataManager::GameplayData().CurrentLevel();
            _rules.levelWord = Data::DataManager::LevelsDatabase().GetLevelWord(level);
            if (!Data::WordListFile::IsPlayableWord(_rules.levelWord)) {
                spdlog::error("[BoardManager] The word \"{}\" of level {} is not five letters A to Z",
                              _rules.levelWord, level);
            }
        }
        WordCharCounter(_rules.levelWord);
        NewRowData();
        // Only a regular level begun anew is logged; coming back to a saved board is not another
        // start.
        if (!_isDaily) {
            FirebaseManager::LogLevelStart();
        }
    }
    UpdateSkipButtonStatusHandle();
}

// Clears the boxes and buttons and puts a new BoardStatus in place. It adds no row itself: a new
// level gets its first one from NewRowData.
void BoardManager::ResetBoard() {
    _rules.currentRow = 0;
    for (const WordBoxes& row : wordBoxesList) {
        for (LetterBox* box : row.letterBoxesList) {
            box->ResetData();
        }
    }
    submitButtonObject->SetActive(true);
    notAWordButtonObject->SetActive(false);
    submitButton->SetInteractable(false);
    hintButton->SetInteractable(_rules.letterIndex.Index < MAX_WORD_LENGHT);
    boardStatus = std::make_shared<BoardStatus>();
    // Raised last, so listeners that look at the board find the new one.
    OnBoardReset.Raise();
}

// Appends the row's data but does not move currentRow; the caller has to keep the two in step.
void BoardManager::NewRowData() {
    boardStatus->rowsData.emplace_back();
    _rules.letterIndex.Reset();
    hintButton->SetInteractable(true);
}

// Counts the letters of the level word once for the whole level: LEVEL gives L 2, E 2 and V 1.
// Each judged row is compared with these counts, so they must be renewed whenever the word
// changes.
void BoardManager::WordCharCounter(const std::string& p_Word) {
    _levelWordCounter = GuessEvaluation::CountLetters(p_Word);
    for (const auto& [letter, count] : _levelWordCounter.Entries()) {
        spdlog::debug("[LevelWord]  {}  :  {}", letter, count);
    }
}

// Counts one letter of the row being judged against the level word's counts. The answer goes both
// to the caller and to _isLetterOverflow, and it depends on the letters counted before it, so
// _currentWordCounter has to be cleared before each row.
void BoardManager::AddLetterToCurrentWordCounter(const std::string& p_Letter, bool& p_Overflow) {
    p_Overflow = GuessEvaluation::CountMatchedLetter(_levelWordCounter, _currentWordCounter, p_Letter);
    _isLetterOverflow = p_Overflow;
    spdlog::debug("{}  ::  {}", p_Letter, p_Overflow ? "True" : "False");
}

std::string BoardManager::CurrentWord() const {
    return boardStatus ? _rules.CurrentWord(*boardStatus) : std::string{};
}

bool BoardManager::IsAcceptedGuess(const std::string& p_Word) const {
    return _rules.IsAcceptedGuess(p_Word, IsKnownWord);
}

// The level words are accepted as well, so a level can be solved even if its word is not in the
// dictionary. The list is walked only when the dictionary says no, and the spelling has to match
// exactly.
bool BoardManager::IsKnownWord(const std::string& p_Word) {
    if (Data::DataManager::WordsDictionary().DoesWordExist(p_Word)) {
        return true;
    }
    const std::vector<std::string>& levels = Data::DataManager::LevelsDatabase().levelsList;
    return std::find(levels.begin(), levels.end(), p_Word) != levels.end();
}

RowCheck BoardManager::CheckCurrentRow() const {
    // A lasting empty list lets the call below refer to either list without copying the hints.
    static const std::vector<HintStatus> noHints;
    return _rules.CheckRow(boardStatus ? *boardStatus : BoardStatus{}, hintStatus ? *hintStatus : noHints,
                           Data::GameSettings::HardMode(), IsKnownWord);
}

// The two buttons share one place. The accepted case need not hide the not-a-word button, because
// erasing a letter or resetting the board has already done so before a row can fill again.
void BoardManager::ShowFullRowButtons() {
    if (IsAcceptedGuess(CurrentWord())) {
        submitButtonObject->SetActive(true);
        submitButton->SetInteractable(true);
    } else {
        submitButtonObject->SetActive(false);
        notAWordButtonObject->SetActive(true);
    }
}

void BoardManager::KeyPressedHandle(E_KeyCode p_KeyCode) {
    RowStatus* row = CurrentRowStatus();
    if (row == nullptr) {
        // No row is being typed (a finished board whose rows were cleared with the save).
        return;
    }

    // Type changes the row and the position first and reports what happened; the code below only
    // makes the box and the buttons follow. typed.column names the box that was changed.
    const TypeOutcome typed = _rules.Type(*row, p_KeyCode);
    if (typed.kind == TypeOutcome::E_Kind::Erased) {
        if (LetterBox* box = Box(_rules.currentRow, typed.column)) {
            box->EraseLetter();
        }
        submitButtonObject->SetActive(true);
        notAWordButtonObject->SetActive(false);
        submitButton->SetInteractable(IsWordComplete());
        // A letter was just taken out, so there is room for a hint again.
        hintButton->SetInteractable(true);
        PlayHaptic(HapticPreset::SoftImpact);
        return;
    }
    // A key that neither typed nor erased changes nothing on screen and gives no haptic.
    if (typed.kind != TypeOutcome::E_Kind::Typed) {
        return;
    }
    if (LetterBox* box = Box(_rules.currentRow, typed.column)) {
        box->SetLetter(typed.letter);
    }
    if (typed.rowFull) {
        ShowFullRowButtons();
        // The not-a-word button takes the row's place; the player also hears why. The
        // reveal types the level's own word and never needs telling.
        if (notAWordButtonObject->ActiveSelf() && !_revealWordHandle.IsRunning()) {
            Toast::Show(NOT_IN_WORD_LIST);
            ShakeRow(_rules.currentRow);
        }
    }
    submitButton->SetInteractable(IsWordComplete());
    hintButton->SetInteractable(_rules.letterIndex.Index < MAX_WORD_LENGHT);
    PlayHaptic(HapticPreset::LightImpact);
}

void BoardManager::SubmitButton() {
    // The button is the player's: it cannot submit twice, a row that is not full, or a
    // word the dictionary refused (the Enter key reaches it even while it is hidden).
    if (IsPlayerInputRefused()) {
        return;
    }
    // A short row or an unknown word falls through without a message here; the Enter key's own
    // path reports those two.
    const RowCheck check = CheckCurrentRow();
    // A guess that breaks a hard-mode rule is not judged and costs nothing: the row stays
    // as typed for the player to mend.
    if (check.verdict == E_RowCheck::BreaksHardMode) {
        Toast::Show(check.message);
        ShakeRow(_rules.currentRow);
    } else if (check.verdict == E_RowCheck::Ready) {
        SubmitWord(E_SubmitType::Normal);
    }
}

// Tells the player why a short or unknown word is not taken, then leaves the other verdicts to
// SubmitButton, which checks the row again and handles hard mode. With no row there is nothing to
// say.
void BoardManager::SubmitKeyPressed() {
    if (IsPlayerInputRefused()) {
        return;
    }
    const RowCheck check = CheckCurrentRow();
    if (check.verdict == E_RowCheck::NotEnoughLetters || check.verdict == E_RowCheck::NotInWordList) {
        Toast::Show(check.message);
        ShakeRow(_rules.currentRow);
    } else if (check.verdict != E_RowCheck::NoRow) {
        SubmitButton();
    }
}

void BoardManager::SubmitWord(E_SubmitType p_SubmitType) {
    // Keep-running: a second submission of the same row while one runs is dropped.
    _submitWordHandle.Start(engine::StartRule::KeepRunning, &gameObject(),
                            [this, p_SubmitType] { return C_SubmitWord(p_SubmitType); });
}

// Flips the row, judges it and then takes one of three ways: the word was found, another row
// follows, or the rows are used up. The task counts as running through the pauses, which holds
// back input until it returns.
engine::Task BoardManager::C_SubmitWord(E_SubmitType p_SubmitType) {
    submitButton->SetInteractable(false);
    co_await C_SetWordBoxesState(BOXES_REVEAL_DELAY);

    const E_Submission outcome = _rules.Judge(CurrentWord());
    if (outcome == E_Submission::Won) {
        // Set before the pause below, so the board already counts as finished while the result
        // screen is awaited.
        _rules.isWon = true;
        if (_isDaily) {
            FinishDaily(true);
        } else {
            // The record is taken first: it reads the current level and the rows, which the two
            // calls after the log may change.
            RecordFinishedGame(p_SubmitType == E_SubmitType::Skip ? Data::E_GameOutcome::Skipped
                                                                  : Data::E_GameOutcome::Won);
            FirebaseManager::LogLevelCompleted();
            Data::DataManager::SavedGame().DeleteSavedGame();
            // The row index is used directly as the completion type, so a win in the third row
            // passes 2. The values for wins in E_CompleteType must therefore keep following the
            // row order from 0.
            Data::DataManager::GameplayData().CompleteLevel(
                p_SubmitType == E_SubmitType::Skip ? Data::E_CompleteType::Skip
                                                   : static_cast<Data::E_CompleteType>(_rules.currentRow));
        }
        co_await engine::WaitForSeconds{WIN_SCREEN_DELAY};
        if (ScreensManager* screens = ScreensManager::Instance()) {
            screens->CloseCurrentScreen();
        }
        PlayHaptic(HapticPreset::Success);
        if (_isDaily) {
            ShowDailyResult();
        } else if (ScreensManager* screens = ScreensManager::Instance()) {
            screens->ShowScreen(E_ScreenName::Result);
        }
        co_return;
    }
    if (outcome == E_Submission::NextRow) {
        // The new data lands at index currentRow + 1 and the position follows at once. There is no
        // pause between the two lines, so no key press can meet them out of step.
        NewRowData();
        _rules.currentRow += 1;
        co_return;
    }
    if (_isDaily) {
        // A lost daily puzzle is finished as well: no try again, no reveal for an ad.
        _rules.isWon = true;
        FinishDaily(false);
    } else {
        // The level is not completed here and its save is not deleted, so it remains the current
        // level. The look back uses that, with the Lost outcome, to keep the word hidden.
        _rules.isLost = true;
        RecordFinishedGame(Data::E_GameOutcome::Lost);
    }
    co_await engine::WaitForSeconds{GAME_OVER_DELAY};
    PlayHaptic(HapticPreset::Failure);
    if (_isDaily) {
        if (ScreensManager* screens = ScreensManager::Instance()) {
            screens->CloseCurrentScreen();
        }
        ShowDailyResult();
    } else if (ScreensManager* screens = ScreensManager::Instance()) {
        screens->ShowScreen(E_ScreenName::GameOver);
    }
}

// Needs a board; StartLevel has made one before a game can finish.
std::vector<std::string> BoardManager::RowWords() const {
    return _rules.RowWords(*boardStatus);
}

// Uses the number and word kept since the start of the puzzle instead of asking for today's.
void BoardManager::FinishDaily(bool p_won) {
    if (DailyPuzzleManager* daily = DailyPuzzleManager::Instance()) {
        daily->Finish(_dailyNumber, _rules.levelWord, RowWords(), p_won, Data::GameSettings::HardMode());
    }
}

// Playing is switched off so that the next StartLevel does not take its board for a daily one.
// _isDaily itself keeps its value until then.
void BoardManager::ShowDailyResult() {
    if (DailyPuzzleManager* daily = DailyPuzzleManager::Instance()) {
        daily->SetPlaying(false);
        daily->ShowResultOf(_dailyNumber);
    }
    if (ScreensManager* screens = ScreensManager::Instance()) {
        screens->ShowScreen(E_ScreenName::Dashboard);
        screens->ShowScreen(E_ScreenName::DailyResult);
    }
}

// Picks the record that belongs to the board in play. The regular save is also the answer when the
// daily manager no longer exists.
Data::SavedGameSO& BoardManager::ActiveSavedGame() const {
    if (_isDaily) {
        if (DailyPuzzleManager* daily = DailyPuzzleManager::Instance()) {
            return daily->Record();
        }
    }
    return Data::DataManager::SavedGame();
}

engine::Task BoardManager::C_SetWordBoxesState(float p_BoxesRevealDelay) {
    // Taken before the first pause, so the flips stay on the row they began with.
    const int rowIndex = _rules.currentRow;
    // A copy: the row must read the same while its boxes flip one by one.
    const std::vector<WordLetterData> row =
        CurrentRowStatus() ? CurrentRowStatus()->wordData : std::vector<WordLetterData>{};
    _currentWordCounter.Clear();
    // The states of the whole row are settled before the first box flips, because a repeated
    // letter can only be judged with the rest of the row in view. The callback answers whether a
    // letter goes beyond what the level word holds.
    GuessEvaluation::Evaluate(
        _rules.levelWord, row,
        [this](const std::string& p_Letter) {
            bool overflow = false;
            AddLetterToCurrentWordCounter(p_Letter, overflow);
            return overflow;
        },
        wordLettersStateList);

    for (std::size_t i = 0; i < row.size() && i < wordLettersStateList.size(); ++i) {
        const E_LetterState state = wordLettersStateList[i];
        if (LetterBox* box = Box(rowIndex, static_cast<int>(i))) {
            box->SetLetterState(state);
        }
        // Raised letter by letter in step with the boxes, so listeners do not learn a colour
        // before the player sees its box turn.
        OnWordSubmit.Raise(row[i].letterCode, state);
        // The pause follows the last box as well: a row of five takes five delays before
        // C_SubmitWord goes on to judge it.
        co_await engine::WaitForSeconds{p_BoxesRevealDelay};
    }
}

} // namespace Tessory::Managers
