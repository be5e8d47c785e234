/*
 * Plays the game-over sound on opening and runs the pop-up's two ways on, each of which waits
 * inside a callback handed to ScreenAds, then closes the pop-up before the board acts.
 */
#include "screens/GameOverScreen.h"

#include "assets/DataManager.h"
#include "audio/AudioManager.h"
#include "core/SavedGameSO.h"
#include "screens/BoardManager.h"
#include "screens/ScreenAds.h"
#include "screens/ScreensManager.h"

namespace Tessory::Managers {

void GameOverScreen::ShowScreen(bool p_Open) {
    ScreenBase::ShowScreen(p_Open);
    if (p_Open) {
        if (AudioManager* audio = AudioManager::Instance()) {
            audio->PlaySound(E_AudioClipType::GameOver, false);
        }
    }
}

void GameOverScreen::TryAgainButton() {
    ScreenAds::ShowInterstitialAdIfAvailable([this] {
        // Deleted before StartLevel runs below, so the lost game is no longer stored when the
        // level starts.
        Data::DataManager::SavedGame().DeleteSavedGame();
        // No second tap while the pop-up fades out.
        BlockScreenInteraction(true);
        if (ScreensManager* screens = ScreensManager::Instance()) {
            screens->CloseCurrentScreen();
        }
        if (BoardManager* board = BoardManager::Instance()) {
            board->StartLevel();
        }
    });
}

void GameOverScreen::RevealAndNextButton() {
    ScreenAds::ShowRewardedAd([this] {
        BlockScreenInteraction(true);
        // The pop-up goes before the word is revealed: a win closes whichever screen is on top,
        // and that must not be this one.
        if (ScreensManager* screens = ScreensManager::Instance()) {
            screens->CloseCurrentScreen();
        }
        if (BoardManager* board = BoardManager::Instance()) {
            board->RevealWord();
        }
    });
}

} // namespace Tessory::Managers
