/*
 * Handles the two answers of the pop-up: a rewarded ad leading to a hint, or just closing.
 */
#include "screens/NoCoinsScreen.h"

#include "screens/BoardManager.h"
#include "screens/ScreenAds.h"
#include "screens/ScreensManager.h"

namespace Tessory::Managers {

void NoCoinsScreen::ShowScreen(bool p_Open) {
    ScreenBase::ShowScreen(p_Open);
}

void NoCoinsScreen::YesButton() {
    // The callback captures nothing and looks up both managers when it runs; the pop-up closes
    // before the hint is asked for.
    ScreenAds::ShowRewardedAd([] {
        if (ScreensManager* screens = ScreensManager::Instance()) {
            screens->CloseCurrentScreen();
        }
        if (BoardManager* board = BoardManager::Instance()) {
            board->HintAction(true);
        }
    });
}

void NoCoinsScreen::NoButton() {
    if (ScreensManager* screens = ScreensManager::Instance()) {
        screens->CloseCurrentScreen();
    }
}

} // namespace Tessory::Managers
