#pragma once

#include "platform/scene/Component.h"

namespace Tessory::Managers {

// Initialises the social SDK and reports the app's activation to it.
class FacebookManager : public engine::Component {
public:
    static FacebookManager* Instance() { return s_instance; }

    // Sends "fb_mobile_level_achieved" with no value to sum and no parameters.
    static void LogLevelCompleted();

    static void ResetStatics() { s_instance = nullptr; }

private:
    void Awake() override;
    void OnDestroy() override;

    static inline FacebookManager* s_instance = nullptr;
};

} // namespace Tessory::Managers
