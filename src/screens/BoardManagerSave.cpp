// Saving and restoring the unfinished board.
#include <spdlog/spdlog.h>

#include "assets/DataManager.h"
#include "core/DailyPuzzleManager.h"
#include "core/GameplayData.h"
#include "core/SavedGameSO.h"
#include "core/StatisticsData.h"
#include "platform/scene/GameObject.h"
#include "screens/BoardManager.h"
#include "screens/LetterBox.h"
#include "screens/MultiTargetButton.h"
#include "screens/ScreenBase.h"
#include "screens/ScreensManager.h"

namespace Tessory::Managers {

void BoardManager::SaveBoardData() {
    // A won board is finished: saved, it would come back and could be won a second time.
    if (_rules.isWon) {
        return;
    }
    if (_isDaily) {
        if (DailyPuzzleManager* daily = DailyPuzzleManager::Instance()) {
            daily->SaveBoard(_dailyNumber, boardStatus, _rules.levelWord, hintStatus);
        }
        return;
    }
    Data::DataManager::SavedGame().SaveBoardData(boardStatus, _rules.levelWord, hintStatus, _rules.isLost);
}

void BoardManager::BeforeSoftCloseHandle() {
    const ScreensManager* screens = ScreensManager::Instance();
    if (screens != nullptr && screens->gameScreen != nullptr && screens->gameScreen->IsScreenOpen()) {
        SaveBoardData();
    }
}

bool BoardManager::IsSavedBoardALoss(const Data::SavedGameSO& p_saved) const {
    if (_isDaily || !p_saved.boardStatus) {
        return false;
    }
    // NOTE: earlier versions wrote a judged sixth row just as one typed and left unsubmitted.
    // Their statistics tell them apart: they keep the rows of the loss they counted.
    return LevelRules::IsSavedLoss(
        *p_saved.boardStatus, p_saved.isLost, [&p_saved](const std::vector<std::string>& p_words) {
            return Data::DataManager::StatisticsData().LastGame().IsLossOf(
                Data::DataManager::GameplayData().CurrentLevel(), p_saved.levelWord, p_words);
        });
}

void BoardManager::LoadSavedGame() {
    _loadSavedGameHandle.Start(engine::StartRule::KillRunning, &gameObject(),
                               [this] { return C_LoadSavedGame(); });
}

engine::Task BoardManager::C_LoadSavedGame() {
    Data::SavedGameSO* saved = &ActiveSavedGame();
    if (!saved->Exists() || !saved->hintStatus) {
        co_return;
    }
    const bool lost = IsSavedBoardALoss(*saved);
    _rules.levelWord = saved->levelWord;
    WordCharCounter(_rules.levelWord);
    // From here on the board and the record share these objects.
    hintStatus = saved->hintStatus;
    boardStatus = saved->boardStatus;

    const int rowCount = static_cast<int>(boardStatus->rowsData.size());
    for (int r = 0; r < rowCount; ++r) {
        _rules.currentRow = r;
        const std::vector<WordLetterData>& letters =
            boardStatus->rowsData[static_cast<std::size_t>(r)].wordData;
        for (std::size_t j = 0; j < letters.size(); ++j) {
            if (LetterBox* box = Box(r, static_cast<int>(j))) {
                box->SetLetter(KeyCodeName(letters[j].letterCode));
            }
        }
        const bool last = r + 1 == rowCount;
        // A lost board's last row was judged too.
        if (letters.size() == BoardSize::WORD_LENGTH && (!last || lost)) {
            co_await C_SetWordBoxesState(0);
        }
        for (std::size_t p = 0; p < hintStatus->size(); ++p) {
            if ((*hintStatus)[p].isHint) {
                if (const auto code = LevelLetterCode(static_cast<int>(p))) {
                    OnWordSubmit.Raise(*code, E_LetterState::CorrectSpot);
                }
            }
        }
    }

    _rules.currentRow = rowCount - 1;
    _rules.letterIndex.Set(static_cast<int>(boardStatus->rowsData.back().wordData.size()) - 1);
    if (IsWordComplete()) {
        ShowFullRowButtons();
    }
    submitButton->SetInteractable(IsWordComplete() && !lost);
    hintButton->SetInteractable(_rules.letterIndex.Index < MAX_WORD_LENGHT);
    if (!lost) {
        co_return;
    }
    // As at the loss itself: the board waits under the game-over pop-up for try again or
    // the reveal.
    _rules.isLost = true;
    co_await engine::WaitForSeconds{GAME_OVER_DELAY};
    if (ScreensManager* screens = ScreensManager::Instance();
        screens != nullptr && screens->gameScreen != nullptr &&
        screens->CurrentScreen() == screens->gameScreen) {
        screens->ShowScreen(E_ScreenName::GameOver);
    }
}

} // namespace Tessory::Managers
