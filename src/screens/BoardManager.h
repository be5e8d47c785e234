#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/BoardSize.h"
#include "core/BoardStatus.h"
#include "core/E_KeyCode.h"
#include "core/E_LetterState.h"
#include "core/E_SubmitType.h"
#include "core/HintStatus.h"
#include "core/LetterCounter.h"
#include "core/LevelRules.h"
#include "core/StatisticsData.h"
#include "core/WordIndex.h"
#include "platform/scene/Component.h"
#include "platform/scene/Event.h"
#include "platform/scene/Singleton.h"
#include "platform/scene/Task.h"
#include "platform/scene/TaskHandle.h"
#include "platform/sdk/Haptics.h"
#include "screens/WordBoxes.h"

class MultiTargetButton;

namespace engine {
class GameObject;
}

namespace Tessory::Data {
class SavedGameSO;
}

namespace Tessory::Managers {

class LetterBox;

// The heart of a level: six rows of five boxes, typing and erasing, the dictionary test, the
// evaluation and reveal of a guess, the outcome, hints, skip, reveal, and the saved board.
class BoardManager : public engine::Component, public engine::Singleton<BoardManager> {
public:
    // Indexes of the last letter of a row and of the last row.
    static constexpr int MAX_WORD_LENGHT = BoardSize::WORD_LENGTH - 1;
    static constexpr int MAX_ROWS = BoardSize::ROWS - 1;

    static constexpr float BOXES_REVEAL_DELAY = 0.2f;
    static constexpr float WIN_SCREEN_DELAY = 1.0f;
    static constexpr float GAME_OVER_DELAY = 0.5f;
    static constexpr float REVEAL_START_DELAY = 0.5f;
    static constexpr float REVEAL_LETTER_DELAY = 0.2f;
    static constexpr float HINT_ROW_DELAY = 0.4f;
    static constexpr float SHAKE_DISTANCE = 30;
    static constexpr float SHAKE_DURATION = 0.4f;
    static constexpr int SHAKE_VIBRATO = 12;

    // A letter has received a state: once per box in a reveal, for a hint, and for hinted
    // letters during a restore.
    static inline engine::Event<E_KeyCode, E_LetterState> OnWordSubmit;
    static inline engine::Event<> OnBoardReset;

    std::vector<E_LetterState> wordLettersStateList =
        std::vector<E_LetterState>(BoardSize::WORD_LENGTH, E_LetterState::Base);
    std::vector<WordBoxes> wordBoxesList;
    std::shared_ptr<BoardStatus> boardStatus = std::make_shared<BoardStatus>();
    engine::GameObject* submitButtonObject = nullptr;
    MultiTargetButton* submitButton = nullptr;
    engine::GameObject* notAWordButtonObject = nullptr;
    MultiTargetButton* skipButton = nullptr;
    engine::GameObject* skipLoaderObject = nullptr;

private:
    // The level's state and rules; the board conducts the widgets from its outcomes.
    LevelRules _rules;
    LetterCounter _levelWordCounter;
    LetterCounter _currentWordCounter;
    bool _isLetterOverflow = false;
    E_KeyCode _cachedKeyCode = E_KeyCode::Q;

public:
    MultiTargetButton* hintButton = nullptr;
    std::shared_ptr<std::vector<HintStatus>> hintStatus =
        std::make_shared<std::vector<HintStatus>>(BoardSize::WORD_LENGTH);

    // Typing, submission and outcome.
    void StartLevel();
    void ResetBoard();
    void NewRowData();
    void KeyPressedHandle(E_KeyCode p_KeyCode);
    void SubmitButton();
    // Return on a physical keyboard: submits as the button does; a row that is not full or
    // not a word shakes, says why and keeps its letters for mending.
    void SubmitKeyPressed();
    void SubmitWord(E_SubmitType p_SubmitType);
    engine::Task C_SetWordBoxesState(float p_BoxesRevealDelay);
    void WordCharCounter(const std::string& p_Word);
    void AddLetterToCurrentWordCounter(const std::string& p_Letter, bool& p_Overflow);
    std::string CurrentWord() const;
    bool IsWordComplete() const { return _rules.letterIndex.Index == MAX_WORD_LENGHT; }

    // Hints, skip, reveal and the not-a-word button.
    void HintButton();
    void HintAction(bool p_IsFreeHint);
    void DisplayHint(int p_LetterIndex);
    void ShowHintsInRow(float p_Delay);
    void SkipButton();
    void UpdateSkipButtonStatusHandle();
    void RevealWord();
    void NotAWordButton();

    // The saved board.
    void SaveBoardData();
    void BeforeSoftCloseHandle();
    void LoadSavedGame();

    // Read-only views for the screens and tests.
    const std::string& LevelWord() const { return _rules.levelWord; }
    // The board plays the daily puzzle of that number (read at the start of the board).
    bool IsDaily() const { return _isDaily; }
    int DailyNumber() const { return _dailyNumber; }
    int CurrentRow() const { return _rules.currentRow; }
    const WordIndex& LetterIndex() const { return _rules.letterIndex; }
    bool IsLetterOverflow() const { return _isLetterOverflow; }
    // From a submit press (or a reveal, or a restore) until its task has ended, and after a
    // win until the next level starts, the player's letters, Backspace and button presses
    // are held back: they would change a row that is being evaluated or is already done.
    bool IsInputHeldBack() const;
    // The sixth row was judged wrong: the level waits for try again or the reveal, and the
    // player's letters and buttons cannot change its rows. Saved so, it comes back lost.
    bool IsLevelLost() const { return _rules.isLost; }
    // A row of this board has been judged (or is being judged) and the board is not won.
    bool HasJudgedRow() const;
    // A row of a level in progress has been judged: on this board while the game screen is
    // open or opening, on the saved board, or on today's daily board.
    static bool IsAnyRowJudged();
    // The first hard-mode rule the current row breaks, empty when it keeps them all (or
    // hard mode is off).
    std::string HardModeProblem() const;
    static constexpr const char* NOT_IN_WORD_LIST = LevelRules::NOT_IN_WORD_LIST;
    static constexpr const char* NOT_ENOUGH_LETTERS = LevelRules::NOT_ENOUGH_LETTERS;
    // The level's state and rules as they stand (a copy answers the same questions).
    const LevelRules& Rules() const { return _rules; }
    LetterBox* Box(int p_row, int p_column) const;

private:
    void Awake() override;
    void OnDestroy() override;

    engine::Task C_SubmitWord(E_SubmitType p_SubmitType);
    engine::Task C_RevealWord();
    engine::Task C_ShowHintsInRow(float p_Delay);
    engine::Task C_LoadSavedGame();

    RowStatus* CurrentRowStatus();
    const RowStatus* CurrentRowStatus() const;
    // The key code named by the level word's letter at p_index, if there is one.
    std::optional<E_KeyCode> LevelLetterCode(int p_index) const;
    // After a full row: the submit button for an accepted word, the not-a-word button else.
    void ShowFullRowButtons();
    // A guess the board takes: a dictionary word, or any level word whatever the dictionary
    // holds, so a broken or empty dictionary can never make a level unwinnable.
    bool IsAcceptedGuess(const std::string& p_Word) const;
    // The dictionary or the levels know the word.
    static bool IsKnownWord(const std::string& p_Word);
    // The row in hand as a submission would find it.
    RowCheck CheckCurrentRow() const;
    void KillLevelTasks();
    // Hands the level's end to the statistics, once per end.
    void RecordFinishedGame(Data::E_GameOutcome p_outcome);
    // The record this board restores from: the level's saved game, or the daily puzzle's.
    Data::SavedGameSO& ActiveSavedGame() const;
    // The guesses of every row up to the current one.
    std::vector<std::string> RowWords() const;
    // The player's own presses do nothing: held back, or the level is lost.
    bool IsPlayerInputRefused() const { return IsInputHeldBack() || _rules.isLost; }
    // The record holds a level lost in its sixth row.
    bool IsSavedBoardALoss(const Data::SavedGameSO& p_saved) const;
    void FinishDaily(bool p_won);
    void ShowDailyResult();
    // A refused row shakes from side to side, as a head shakes no.
    void ShakeRow(int p_row);
    static void PlayHaptic(engine::HapticPreset p_preset);

    bool _isDaily = false;
    int _dailyNumber = 0;
    engine::TaskHandle _submitWordHandle;
    engine::TaskHandle _revealWordHandle;
    engine::TaskHandle _showHintsHandle;
    engine::TaskHandle _loadSavedGameHandle;
    engine::Subscription _keyPressedSubscription;
    engine::Subscription _rewardedAdLoadedSubscription;
    engine::Subscription _beforeSoftCloseSubscription;
};

} // namespace Tessory::Managers
