#pragma once

#include <string>

#include "app/AppGameLink.h"
#include "app/E_GameEnvironment.h"
#include "platform/scene/Component.h"
#include "platform/scene/Singleton.h"
#include "platform/scene/Task.h"

namespace Tessory::Managers {

// Starts the game from the start scene: its object is the one the game keeps across scene
// loads. At creation it fixes the formatting culture; on its first frame it sets the frame
// rate and screen sleep, starts the server connection and loads the play scene.
class GameManager : public engine::Component, public engine::Singleton<GameManager> {
public:
    // Region used when the user-interface locale names none ("C", "en"): the C and POSIX
    // locales are American English.
    static constexpr const char* FALLBACK_COUNTRY_ISO_CODE = "us";

    E_GameEnvironment gameEnvironmentType = E_GameEnvironment::Development;

    // The lower-case ISO 3166 region of the device's user-interface locale, read anew each
    // time. Needs no instance: the registration asks for it in scenes without a game manager.
    static std::string DeviceCountryISOCode();

    // Starts the background connection to the game server; called once, on the first frame.
    void ConnectToGameServer();
    // Connects, registers or authenticates, sends the requests an earlier run left unanswered
    // and reloads the user. Bound to no object: it runs on across the load of the play scene.
    static engine::Task C_ConnectToGameServer();

private:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // Installed for the server link while this object lives.
    AppGameLink _serverLinkAnswers;
};

} // namespace Tessory::Managers
