#include "app/AdManagerBridge.h"

namespace Tessory::Managers {

// NOTE: the ad manager joins the play scene separately; until it does, these answer as a
// scene without one.
bool AdManagerBridge::IsAdBeingShown() {
    if (s_standIn && s_standIn->isAdBeingShown) {
        return s_standIn->isAdBeingShown();
    }
    return false;
}

bool AdManagerBridge::IsInterstitialAdAvailable() {
    if (s_standIn && s_standIn->isInterstitialAdAvailable) {
        return s_standIn->isInterstitialAdAvailable();
    }
    return false;
}

void AdManagerBridge::ShowInterstitialAd() {
    if (s_standIn && s_standIn->showInterstitialAd) {
        s_standIn->showInterstitialAd();
    }
}

} // namespace Tessory::Managers
