// Hints, skip, reveal and the not-a-word button of the board.
#include <spdlog/spdlog.h>

#include "ads/AdmobManager.h"
#include "assets/DataManager.h"
#include "audio/AudioManager.h"
#include "core/GameplayData.h"
#include "platform/scene/GameObject.h"
#include "screens/BoardManager.h"
#include "screens/LetterBox.h"
#include "screens/MultiTargetButton.h"
#include "screens/ScreenBase.h"
#include "screens/ScreensManager.h"

namespace Tessory::Managers {

void BoardManager::HintButton() {
    // A hint on a full row would take the coins and type nothing. The daily puzzle is the
    // same for everyone and has no hints.
    if (IsPlayerInputRefused() || _rules.letterIndex.Index >= MAX_WORD_LENGHT || _isDaily) {
        return;
    }
    // The balance is tested here because HintAction charges without looking at it. A player short
    // of coins is sent to the NoCoins screen and the row stays as it was.
    if (Data::DataManager::GameplayData().Coins() >= Data::GameplayData::HINT_COST) {
        HintAction(false);
    } else if (ScreensManager* screens = ScreensManager::Instance()) {
        screens->ShowScreen(E_ScreenName::NoCoins);
    }
}

// Types the letter of the position the rules pick, through the same handler as a key press. Both
// refusals come before the charge, so a missing row or position costs no coins.
void BoardManager::HintAction(bool p_IsFreeHint) {
    const std::optional<int> position = _rules.HintPosition();
    if (CurrentRowStatus() == nullptr || !position) {
        return;
    }
    const E_KeyCode code = *LevelLetterCode(*position);
    if (!p_IsFreeHint) {
        Data::DataManager::GameplayData().UseHint();
    }
    if (AudioManager* audio = AudioManager::Instance()) {
        audio->PlaySound(E_AudioClipType::Hint, false);
    }
    (*hintStatus)[static_cast<std::size_t>(*position)].isHint = true;
    DisplayHint(*position);
    _cachedKeyCode = code;
    KeyPressedHandle(_cachedKeyCode);
    // Read after the key press, because that letter may have filled the row: at index 4, the last
    // of five boxes, the button is switched off.
    hintButton->SetInteractable(_rules.letterIndex.Index < MAX_WORD_LENGHT);
}

// Changes only what is shown: the overlay on the current row's box and the state sent to
// listeners. It types nothing, so it can also repeat earlier hints on another row.
void BoardManager::DisplayHint(int p_LetterIndex) {
    const auto code = LevelLetterCode(p_LetterIndex);
    if (!code) {
        return;
    }
    _cachedKeyCode = *code;
    if (LetterBox* box = Box(_rules.currentRow, p_LetterIndex)) {
        box->SetAsHint(KeyCodeName(_cachedKeyCode));
    }
    OnWordSubmit.Raise(_cachedKeyCode, E_LetterState::CorrectSpot);
}

void BoardManager::ShowHintsInRow(float p_Delay) {
    _showHintsHandle.Start(engine::StartRule::KillRunning, &gameObject(),
                           [this, p_Delay] { return C_ShowHintsInRow(p_Delay); });
}

// Only hinted positions take time. With hints at 0 and 3, the first shows after p_Delay and the
// second 0.4 seconds later. The row is looked up at each hint, not when the task starts.
engine::Task BoardManager::C_ShowHintsInRow(float p_Delay) {
    co_await engine::WaitForSeconds{p_Delay};
    for (int i = 0; i <= MAX_WORD_LENGHT; ++i) {
        if ((*hintStatus)[static_cast<std::size_t>(i)].isHint) {
            DisplayHint(i);
            co_await engine::WaitForSeconds{HINT_ROW_DELAY};
        }
    }
}

// Tests only the held-back input, not the lost flag as the hint does, so a lost level can still be
// skipped.
void BoardManager::SkipButton() {
    if (IsInputHeldBack() || _isDaily) {
        return;
    }
    skipButton->SetInteractable(false);
    if (AdmobManager* ads = AdmobManager::Instance()) {
        // The reward may come after the board is gone.
        ads->ShowRewardedAd([this, life = gameObject().LifeToken()] {
            if (const auto alive = life.lock(); alive && *alive) {
                RevealWord();
            }
        });
    }
}

// The loader and the button are opposites: one is on exactly when the other is off. No ad manager
// counts as no ad.
void BoardManager::UpdateSkipButtonStatusHandle() {
    const AdmobManager* ads = AdmobManager::Instance();
    const bool available = ads != nullptr && ads->IsRewardedAdAvailable();
    skipLoaderObject->SetActive(!available);
    skipButton->SetInteractable(available);
}

void BoardManager::RevealWord() {
    if (_rules.isWon) {
        // The word was found while the ad ran; there is nothing left to reveal.
        return;
    }
    _revealWordHandle.Start(engine::StartRule::KeepRunning, &gameObject(), [this] { return C_RevealWord(); });
}

engine::Task BoardManager::C_RevealWord() {
    if (_submitWordHandle.IsRunning()) {
        // A reward that arrives while a guess is being revealed waits for its outcome.
        co_await engine::WaitWhile{[this] { return _submitWordHandle.IsRunning(); }};
        // Asked again because the guess that was waited for may have won the level.
        if (_rules.isWon) {
            co_return;
        }
    }
    if (ScreensManager* screens = ScreensManager::Instance();
        screens != nullptr && screens->gameScreen != nullptr) {
        screens->gameScreen->BlockScreenInteraction(true);
    }

    if (RowStatus* row = CurrentRowStatus()) {
        for (int i = static_cast<int>(row->wordData.size()) - 1; i >= 0; --i) {
            if (LetterBox* box = Box(_rules.currentRow, i)) {
                box->EraseLetter();
                box->ResetData();
            }
        }
        row->wordData.clear();
    }
    // -1 stands for an empty row, so the index agrees with the cleared wordData before retyping
    // starts.
    _rules.letterIndex.Set(-1);
    submitButtonObject->SetActive(true);
    notAWordButtonObject->SetActive(false);
    submitButton->SetInteractable(false);

    co_await engine::WaitForSeconds{REVEAL_START_DELAY};
    for (int i = 0; i <= MAX_WORD_LENGHT; ++i) {
        // A letter without a key code types nothing, but its pause still runs: from emptied row to
        // submission takes 0.5 + 5 * 0.2 = 1.5 seconds.
        if (const auto code = LevelLetterCode(i)) {
            _cachedKeyCode = *code;
            KeyPressedHandle(_cachedKeyCode);
        }
        co_await engine::WaitForSeconds{REVEAL_LETTER_DELAY};
    }
    SubmitWord(E_SubmitType::Skip);
}

void BoardManager::NotAWordButton() {
    if (IsPlayerInputRefused()) {
        return;
    }
    RowStatus* row = CurrentRowStatus();
    if (row == nullptr) {
        return;
    }
    // Runs backwards so that an erase never shifts a letter still to be visited. With three
    // letters, 4 and 3 are passed over, then 2, 1 and 0 are erased, and the index is lowered once
    // for each.
    for (int i = MAX_WORD_LENGHT; i >= 0; --i) {
        if (static_cast<std::size_t>(i) >= row->wordData.size()) {
            continue;
        }
        if (LetterBox* box = Box(_rules.currentRow, i)) {
            box->EraseLetter();
        }
        row->wordData.erase(row->wordData.begin() + i);
        _rules.letterIndex.Decrease();
    }
    submitButtonObject->SetActive(true);
    notAWordButtonObject->SetActive(false);
    submitButton->SetInteractable(false);
}

} // namespace Tessory::Managers
