#pragma once

#include <string>

#include "net/IGameLink.h"

namespace Tessory::Managers {

// The application's answers to the server link: the device's country (with the game's
// fallback), the ad bridge's full-screen ad, the active scene, the soft close's resume event.
class AppGameLink final : public Networking::IGameLink {
public:
    std::string CountryCode() const override;
    bool IsFullScreenAdShown() const override;
    bool IsPlaySceneActive() const override;
    engine::Event<>& AfterSoftClose() override;
};

} // namespace Tessory::Managers
