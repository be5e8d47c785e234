/*
 * Assembles the ad, analytics and social managers as children of one object. BuildAdsManagers
 * first fills the SDK slots that are still empty, then creates the components, because the
 * Firebase and Facebook Awake methods look up the current SDK and give up when there is none. The
 * ad environment comes from a setting and falls back to Development.
 */
#include "ads/AdsBuilder.h"

#include <spdlog/spdlog.h>

#include "ads/AdmobManager.h"
#include "ads/FacebookManager.h"
#include "ads/FirebaseManager.h"
#include "platform/io/Settings.h"
#include "platform/scene/GameObject.h"
#include "platform/sdk/AnalyticsJournal.h"
#include "platform/sdk/HouseAdsNetwork.h"
#include "platform/sdk/LocalAnalyticsSdk.h"
#include "platform/sdk/LocalSocialSdk.h"

namespace Tessory::Managers {
namespace {
// The match is exact and case-sensitive: "production" logs the error and yields Development.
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

template <typename TManager>
TManager& AddManager(engine::GameObject& p_parent, const char* p_name) {
    return engine::GameObject::Create(p_name, &p_parent).AddComponent<TManager>();
}
} // namespace

void InstallLocalAdsSdks() {
    if (!engine::AdSdk::Current()) {
        engine::AdSdk::Install(
            std::make_shared<engine::HouseAdsNetwork>(engine::HouseAdsConfig::FromSettings()));
    }
    const bool analyticsMissing = !engine::AnalyticsSdk::Current();
    const bool socialMissing = !engine::SocialSdk::Current();
    if (analyticsMissing || socialMissing) {
        // Both local SDKs share one journal, and it is obtained only when at least one of them is
        // to be installed.
        auto journal = engine::AnalyticsJournal::InDataFolder();
        if (analyticsMissing) {
            engine::AnalyticsSdk::Install(std::make_shared<engine::LocalAnalyticsSdk>(journal));
        }
        if (socialMissing) {
            engine::SocialSdk::Install(std::make_shared<engine::LocalSocialSdk>(journal));
        }
    }
}

AdsManagers BuildAdsManagers(engine::GameObject& p_parent) {
    InstallLocalAdsSdks();
    AdsManagers managers;
    managers.admobManager = &AddManager<AdmobManager>(p_parent, "AdmobManager");
    // Set once AddComponent has returned, so the component's constructor still sees the default
    // Development.
    managers.admobManager->adsEnvironment = AdsEnvironmentSetting();
    managers.firebaseManager = &AddManager<FirebaseManager>(p_parent, "FirebaseManager");
    managers.facebookManager = &AddManager<FacebookManager>(p_parent, "FacebookManager");
    return managers;
}

} // namespace Tessory::Managers
