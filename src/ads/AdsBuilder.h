#pragma once

namespace engine {
class GameObject;
}

namespace Tessory::Managers {

class AdmobManager;
class FacebookManager;
class FirebaseManager;

// The editor's part for ads and analytics: the play-scene builder calls Build.
class AdsBuilder {
public:
    struct Objects {
        AdmobManager* admobManager = nullptr;
        FirebaseManager* firebaseManager = nullptr;
        FacebookManager* facebookManager = nullptr;
    };

    // Installs the local SDKs (unless SDKs are installed already), then creates the three
    // managers' objects with their editor-set fields. The ad environment comes from the
    // setting FIVEFOLD_ADS_ENVIRONMENT ("Development" or "Production").
    static Objects Build(engine::GameObject* p_parent = nullptr);

    // The house-ads network configured from the settings, and the analytics and social SDKs
    // writing analytics.jsonl in the data folder; SDKs installed already are kept.
    static void InstallLocalSdks();
};

} // namespace Tessory::Managers
