/*
 * Starts the social SDK when the manager awakes and reports app activation, at once if it is
 * initialised already, otherwise from the Init callback. Level events go to whichever SDK is
 * current and are dropped when there is none.
 */
#include "ads/FacebookManager.h"

#include <spdlog/spdlog.h>

#include "platform/sdk/SocialSdk.h"

namespace Tessory::Managers {

void FacebookManager::Awake() {
    ClaimInstance(this);
    auto social = engine::SocialSdk::Current();
    if (!social) {
        spdlog::debug("[Facebook_Manager] Failed to initialize the SDK");
        return;
    }
    if (social->IsInitialized()) {
        social->ActivateApp();
        return;
    }
    // The weak pointer keeps the callback from prolonging the SDK's life.
    std::weak_ptr<engine::SocialSdk> weak = social;
    social->Init([weak] {
        auto sdk = weak.lock();
        if (sdk && sdk->IsInitialized()) {
            sdk->ActivateApp();
        } else {
            spdlog::debug("[Facebook_Manager] Failed to initialize the SDK");
        }
    });
}

void FacebookManager::OnDestroy() {
    ReleaseInstance();
}

void FacebookManager::LogLevelCompleted() {
    if (auto social = engine::SocialSdk::Current()) {
        social->LogAppEvent(engine::SocialSdk::AchievedLevel);
    }
}

} // namespace Tessory::Managers
