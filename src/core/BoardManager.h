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
#include "core/StatisticsData.h"
#include "core/WordBoxes.h"
#include "core/WordIndex.h"
#include "platform/scene/Component.h"
#include "platform/scene/Event.h"
#include "platform/scene/Singleton.h"
#include "platform/scene/Task.h"
#include "platform/scene/TaskHandle.h"

class MultiTargetButton;

namespace engine {
class GameObject;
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
    std::string _levelWord;
    LetterCounter _levelWordCounter;
    LetterCounter _currentWordCounter;
    bool _isLetterOverflow = false;
    int _currentRow = 0;
    WordIndex _letterIndex;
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
    void SubmitWord(E_SubmitType p_SubmitType);
    engine::Task C_SetWordBoxesState(float p_BoxesRevealDelay);
    void WordCharCounter(const std::string& p_Word);
    void AddLetterToCurrentWordCounter(const std::string& p_Letter, bool& p_Overflow);
    std::string CurrentWord() const;
    bool IsWordComplete() const { return _letterIndex.Index == MAX_WORD_LENGHT; }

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
    const std::string& LevelWord() const { return _levelWord; }
    int CurrentRow() const { return _currentRow; }
    const WordIndex& LetterIndex() const { return _letterIndex; }
    bool IsLetterOverflow() const { return _isLetterOverflow; }
    // From a submit press (or a reveal, or a restore) until its task has ended, and after a
    // win until the next level starts, the player's letters, Backspace and button presses
    // are held back: they would change a row that is being evaluated or is already done.
    bool IsInputHeldBack() const;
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
    void KillLevelTasks();
    // Hands the level's end to the statistics, once per end.
    void RecordFinishedGame(Data::E_GameOutcome p_outcome);

    bool _isLevelWon = false;
    engine::TaskHandle _submitWordHandle;
    engine::TaskHandle _revealWordHandle;
    engine::TaskHandle _showHintsHandle;
    engine::TaskHandle _loadSavedGameHandle;
    engine::Subscription _keyPressedSubscription;
    engine::Subscription _rewardedAdLoadedSubscription;
    engine::Subscription _beforeSoftCloseSubscription;
};

} // namespace Tessory::Managers
