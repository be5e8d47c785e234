#pragma once

namespace engine {
class GameObject;
}

namespace Tessory::Managers {

class AdmobManager;
class FacebookManager;
class FirebaseManager;

struct AdsManagers {
    AdmobManager* admobManager = nullptr;
    FirebaseManager* firebaseManager = nullptr;
    FacebookManager* facebookManager = nullptr;
};

// The editor's set-up of ads and analytics: children "AdmobManager", "FirebaseManager" and
// "FacebookManager" of p_parent, the ad environment from the setting FIVEFOLD_ADS_ENVIRONMENT
// ("Development" or "Production"). Installs the local SDKs first where none is installed.
AdsManagers BuildAdsManagers(engine::GameObject& p_parent);

// The house-ads network configured from the settings, and the analytics and social SDKs
// writing analytics.jsonl in the data folder; SDKs installed already (tests) are kept.
void InstallLocalAdsSdks();

} // namespace Tessory::Managers
