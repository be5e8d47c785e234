/*
 * Brings the home screen up to date each time it opens and plays its entrance. Opening copies the
 * stored figures into the labels, ends the daily puzzle's playing state before the daily card is
 * refreshed, then starts the entrance task and the banner; closing adds nothing to the base class.
 * The level button leads through an interstitial to the game screen, which replaces this one.
 */
#include "screens/DashboardScreen.h"

#include "assets/DataManager.h"
#include "core/DailyPuzzleManager.h"
#include "core/GameplayData.h"
#include "platform/scene/Ease.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Tasks.h"
#include "platform/scene/Tween.h"
#include "platform/ui/Text.h"
#include "platform/ui/VerticalLayoutGroup.h"
#include "screens/DailyCard.h"
#include "screens/Notation.h"
#include "screens/ScreenAds.h"
#include "screens/ScreensManager.h"

namespace Tessory::Managers {

void DashboardScreen::ShowScreen(bool p_Open) {
    ScreenBase::ShowScreen(p_Open);
    if (!p_Open) {
        return;
    }
    UpdateScreenData();
    // Back on the dashboard, no puzzle is being played.
    if (DailyPuzzleManager* daily = DailyPuzzleManager::Instance()) {
        daily->SetPlaying(false);
    }
    if (dailyCard != nullptr) {
        dailyCard->Refresh();
    }
    // Bound to the screen's own object, which stays active while the content is switched.
    engine::Tasks::Start(C_EntranceAnimation(), &gameObject());
    if (ScreenAds::IsBannerAdAvailable()) {
        ScreenAds::ActivateBannerAd(true);
    }
}

void DashboardScreen::UpdateScreenData() {
    const Data::GameplayData& gameplay = Data::DataManager::GameplayData();
    if (coinsLabel != nullptr) {
        coinsLabel->text = Notation::SpacedNumber(gameplay.Coins());
    }
    if (intelligenceLabel != nullptr) {
        intelligenceLabel->text = Notation::SpacedNumber(gameplay.Intelligence());
    }
    if (levelLabel != nullptr) {
        levelLabel->text = "LEVEL " + Notation::SpacedNumber(gameplay.CurrentLevel());
    }
}

// The layout gets one frame to arrange the two groups and is off again before they pop. Counted
// from that frame, the sun grows from 0 to 0.4 seconds and the level group from 0.2 to 0.6.
engine::Task DashboardScreen::C_EntranceAnimation() {
    if (verticalLayout != nullptr) {
        verticalLayout->enabled = true;
    }
    co_await engine::NextFrame{};
    if (verticalLayout != nullptr) {
        verticalLayout->enabled = false;
    }
    if (sunGroupRectTransform != nullptr) {
        // Reset at each opening: the last entrance left the group at full size, so without this
        // there would be nothing to grow.
        sunGroupRectTransform->localScale = {0, 0, 0};
        engine::tween::Scale(*sunGroupRectTransform, 1, POP_DURATION).SetEase(engine::Ease::OutBack);
    }
    if (levelGroupRectTransform != nullptr) {
        levelGroupRectTransform->localScale = {0, 0, 0};
        engine::tween::Scale(*levelGroupRectTransform, 1, POP_DURATION)
            .SetEase(engine::Ease::OutBack)
            .SetDelay(LEVEL_GROUP_DELAY);
    }
}

void DashboardScreen::LevelButton() {
    ScreenAds::ShowInterstitialAdIfAvailable([] {
        if (ScreensManager* screens = ScreensManager::Instance()) {
            // Closed before the game screen is shown; the other way round, the close would hit the
            // game screen.
            screens->CloseCurrentScreen();
            screens->ShowScreen(E_ScreenName::Game);
        }
    });
}

} // namespace Tessory::Managers
