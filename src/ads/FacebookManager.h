#pragma once

#include "platform/scene/Component.h"
#include "platform/scene/Singleton.h"

namespace Tessory::Managers {

// Initialises the social SDK and reports the app's activation to it.
class FacebookManager : public engine::Component, public engine::Singleton<FacebookManager> {
public:
    // Sends "fb_mobile_level_achieved" with no value to sum and no parameters.
    static void LogLevelCompleted();

    // Test world: clears the statics before each test.
    static void ResetStatics() { ForgetInstance(); }

private:
    void Awake() override;
    void OnDestroy() override;
};

} // namespace Tessory::Managers
