#pragma once

#include <string>

#include "platform/scene/Event.h"

namespace Tessory::Networking {

// What the server link asks of the game above it. The application installs its answers at
// start-up (GameManager) and takes them back at the end; with none installed the link asks
// nobody: no country, no ad on screen, the play scene taken as active, no soft close.
class IGameLink {
public:
    virtual ~IGameLink() = default;

    // The registration's country code.
    virtual std::string CountryCode() const = 0;
    // A full-screen ad is on screen: the user is not reloaded under it.
    virtual bool IsFullScreenAdShown() const = 0;
    // The play scene is the active one: the user is reloaded only there.
    virtual bool IsPlaySceneActive() const = 0;
    // Raised on every resume from the background.
    virtual engine::Event<>& AfterSoftClose() = 0;

    // The installed link, or the one that asks nobody. Never null.
    static IGameLink& Current();
    static void Install(IGameLink* p_link);
};

} // namespace Tessory::Networking
