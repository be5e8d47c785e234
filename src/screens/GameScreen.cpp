#include "screens/GameScreen.h"

#include <string>

#include "assets/DataManager.h"
#include "core/DailyPuzzleManager.h"
#include "core/GameplayData.h"
#include "platform/scene/Ease.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Tasks.h"
#include "platform/scene/Tween.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiTweens.h"
#include "screens/BoardManager.h"
#include "screens/MultiTargetButton.h"
#include "screens/ScreenAds.h"
#include "screens/ScreensManager.h"
#include "screens/SettingsScreen.h"

namespace Tessory::Managers {

using engine::Ease;
namespace tween = engine::tween;

void GameScreen::ShowScreen(bool p_Open) {
    ScreenBase::ShowScreen(p_Open);
    if (!p_Open) {
        ExitAnimation();
        return;
    }
    if (boardManager != nullptr) {
        boardManager->StartLevel();
    }
    const bool daily = IsDaily();
    ShowLevelOnlyButtons(!daily);
    if (daily) {
        // The daily puzzle shows no ads.
        ScreenAds::ActivateBannerAd(false);
    } else if (ScreenAds::IsBannerAdAvailable()) {
        ScreenAds::ActivateBannerAd(true);
    }
    // Bound to the screen's own object, which stays active: closing the screen does not
    // stop the entrance.
    engine::Tasks::Start(C_EntranceAnimation(), &gameObject());
    if (levelLabel != nullptr) {
        levelLabel->text = daily
                               ? "DAILY #" + std::to_string(boardManager->DailyNumber())
                               : "LEVEL " + std::to_string(Data::DataManager::GameplayData().CurrentLevel());
    }
}

bool GameScreen::IsDaily() const {
    return boardManager != nullptr && boardManager->IsDaily();
}

void GameScreen::ShowLevelOnlyButtons(bool p_show) {
    // Hints cost coins and skips an ad: the daily puzzle, the same for everyone, has neither,
    // nor coins to show.
    if (coinsGroupObject != nullptr) {
        coinsGroupObject->SetActive(p_show);
    }
    if (boardManager == nullptr) {
        return;
    }
    for (MultiTargetButton* button : {boardManager->hintButton, boardManager->skipButton}) {
        if (button != nullptr) {
            button->gameObject().SetActive(p_show);
        }
    }
}

engine::Task GameScreen::C_EntranceAnimation() {
    const auto hide = [](engine::CanvasGroup* p_group) {
        if (p_group != nullptr) {
            p_group->alpha = 0;
        }
    };
    if (levelGroupRectTransform != nullptr) {
        levelGroupRectTransform->localScale = {0, 0, 0};
    }
    hide(boardCanvasGroup);
    if (boardRectTransform != nullptr) {
        boardRectTransform->localScale = {0, 0, 0};
    }
    hide(keyboardCanvasGroup);
    if (keyboardRectTransform != nullptr) {
        keyboardRectTransform->anchoredPosition = {0, HIDDEN_Y};
    }
    hide(bottomGroupCanvasGroup);
    if (bottomGroupRectTransform != nullptr) {
        bottomGroupRectTransform->anchoredPosition = {0, HIDDEN_Y};
    }
    co_await engine::WaitForSeconds{ENTRANCE_DELAY};

    if (levelGroupRectTransform != nullptr) {
        tween::Scale(*levelGroupRectTransform, 1, ELEMENT_DURATION).SetEase(Ease::OutBack);
    }
    if (boardCanvasGroup != nullptr) {
        tween::Fade(*boardCanvasGroup, 1, ELEMENT_DURATION);
    }
    if (boardRectTransform != nullptr) {
        tween::Scale(*boardRectTransform, 1, ELEMENT_DURATION).SetEase(Ease::OutBack);
    }
    if (keyboardCanvasGroup != nullptr) {
        tween::Fade(*keyboardCanvasGroup, 1, ELEMENT_DURATION);
    }
    if (keyboardRectTransform != nullptr) {
        tween::AnchorPosY(*keyboardRectTransform, 0, ELEMENT_DURATION).SetEase(Ease::OutBack);
    }
    if (bottomGroupCanvasGroup != nullptr) {
        tween::Fade(*bottomGroupCanvasGroup, 1, ELEMENT_DURATION);
    }
    if (bottomGroupRectTransform != nullptr) {
        tween::AnchorPosY(*bottomGroupRectTransform, 0, ELEMENT_DURATION).SetEase(Ease::OutBack);
    }
}

void GameScreen::ExitAnimation() {
    if (levelGroupRectTransform != nullptr) {
        tween::Scale(*levelGroupRectTransform, 0, ELEMENT_DURATION).SetEase(Ease::InBack);
    }
    if (boardRectTransform != nullptr) {
        tween::Scale(*boardRectTransform, 0, ELEMENT_DURATION).SetEase(Ease::InBack);
    }
    if (keyboardRectTransform != nullptr) {
        tween::AnchorPosY(*keyboardRectTransform, HIDDEN_Y, ELEMENT_DURATION).SetEase(Ease::OutBack);
    }
    if (bottomGroupRectTransform != nullptr) {
        tween::AnchorPosY(*bottomGroupRectTransform, HIDDEN_Y, ELEMENT_DURATION).SetEase(Ease::OutBack);
    }
}

bool GameScreen::IsBoardBusy() const {
    return boardManager != nullptr && boardManager->IsInputHeldBack();
}

void GameScreen::BackButton() {
    // NOTE: while a row is evaluated or revealed the board still owns the screen: leaving
    // then would save a half-judged board, and the win that follows would close the
    // dashboard instead of this screen.
    if (IsBoardBusy()) {
        return;
    }
    if (IsDaily()) {
        // No interstitial on the way out of the daily puzzle.
        boardManager->SaveBoardData();
        if (DailyPuzzleManager* daily = DailyPuzzleManager::Instance()) {
            daily->SetPlaying(false);
        }
        if (ScreensManager* screens = ScreensManager::Instance()) {
            screens->CloseCurrentScreen();
            screens->ShowScreen(E_ScreenName::Dashboard);
        }
        return;
    }
    ScreenAds::ShowInterstitialAdIfAvailable([this] {
        if (boardManager != nullptr) {
            boardManager->SaveBoardData();
        }
        if (ScreensManager* screens = ScreensManager::Instance()) {
            screens->CloseCurrentScreen();
            screens->ShowScreen(E_ScreenName::Dashboard);
        }
    });
}

void GameScreen::HelpButton() {
    // A win closes the top screen: with the tutorial on top it would close the tutorial.
    if (IsBoardBusy()) {
        return;
    }
    if (ScreensManager* screens = ScreensManager::Instance()) {
        screens->ShowScreen(E_ScreenName::Tutorial);
    }
}

} // namespace Tessory::Managers

namespace Tessory::Managers {

void GameScreen::SettingsButton() {
    // As help: a win closes the top screen, which must be this one.
    if (IsBoardBusy()) {
        return;
    }
    SettingsScreen::Open();
}

} // namespace Tessory::Managers
