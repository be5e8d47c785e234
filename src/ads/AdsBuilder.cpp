#include "ads/AdsBuilder.h"

#include <spdlog/spdlog.h>

#include "ads/AdmobManager.h"
#include "ads/AdsBridge.h"
#include "ads/FacebookManager.h"
#include "ads/FirebaseManager.h"
#include "platform/AnalyticsJournal.h"
#include "platform/GameObject.h"
#include "platform/HouseAdsNetwork.h"
#include "platform/LocalAnalyticsSdk.h"
#include "platform/LocalSocialSdk.h"
#include "platform/Settings.h"

namespace Tessory::Managers {
namespace {
E_AdsEnvironment AdsEnvironmentSetting() {
    const std::string value = engine::Settings::Text("FIVEFOLD_ADS_ENVIRONMENT", "Development");
    if (value == "Development") {
        return E_AdsEnvironment::Development;
    }
    if (value == "Production") {
        return E_AdsEnvironment::Production;
    }
    spdlog::error("[Admob] Setting FIVEFOLD_ADS_ENVIRONMENT is \"{}\", not Development or Production; "
                  "Development is used",
                  value);
    return E_AdsEnvironment::Development;
}
} // namespace

void AdsBuilder::InstallLocalSdks() {
    if (!engine::AdSdk::Current()) {
        engine::AdSdk::Install(
            std::make_shared<engine::HouseAdsNetwork>(engine::HouseAdsConfig::FromSettings()));
    }
    const bool analyticsMissing = !engine::AnalyticsSdk::Current();
    const bool socialMissing = !engine::SocialSdk::Current();
    if (analyticsMissing || socialMissing) {
        auto journal = std::make_shared<engine::AnalyticsJournal>(AdsBridge::DataFolder() /
                                                                  engine::AnalyticsJournal::FILE_NAME);
        if (analyticsMissing) {
            engine::AnalyticsSdk::Install(std::make_shared<engine::LocalAnalyticsSdk>(journal));
        }
        if (socialMissing) {
            engine::SocialSdk::Install(std::make_shared<engine::LocalSocialSdk>(journal));
        }
    }
}

AdsBuilder::Objects AdsBuilder::Build(engine::GameObject* p_parent) {
    InstallLocalSdks();
    Objects objects;
    engine::GameObject& admob = engine::GameObject::Create("AdmobManager", p_parent);
    objects.admobManager = &admob.AddComponent<AdmobManager>();
    objects.admobManager->adsEnvironment = AdsEnvironmentSetting();
    engine::GameObject& firebase = engine::GameObject::Create("FirebaseManager", p_parent);
    objects.firebaseManager = &firebase.AddComponent<FirebaseManager>();
    engine::GameObject& facebook = engine::GameObject::Create("FacebookManager", p_parent);
    objects.facebookManager = &facebook.AddComponent<FacebookManager>();
    return objects;
}

} // namespace Tessory::Managers
