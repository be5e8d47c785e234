#include "app/AdManagerBridge.h"

#include "ads/AdmobManager.h"

namespace Tessory::Managers {

bool AdManagerBridge::IsAdBeingShown() {
    if (s_standIn && s_standIn->isAdBeingShown) {
        return s_standIn->isAdBeingShown();
    }
    return AdmobManager::IsAdBeingShown();
}

bool AdManagerBridge::IsInterstitialAdAvailable() {
    if (s_standIn && s_standIn->isInterstitialAdAvailable) {
        return s_standIn->isInterstitialAdAvailable();
    }
    AdmobManager* ads = AdmobManager::Instance();
    return ads != nullptr && ads->IsInterstitialAdAvailable();
}

void AdManagerBridge::ShowInterstitialAd() {
    if (s_standIn && s_standIn->showInterstitialAd) {
        s_standIn->showInterstitialAd();
        return;
    }
    if (AdmobManager* ads = AdmobManager::Instance()) {
        ads->ShowInterstitialAd(nullptr);
    }
}

} // namespace Tessory::Managers
