#pragma once

#include <functional>

#include "net/ApiModule.h"
#include "platform/scene/Event.h"
#include "platform/scene/Task.h"
#include "platform/scene/TaskHandle.h"

namespace Tessory::Networking {

// The account on the game server: registers a new anonymous user, authenticates the stored
// one, reloads it, and runs the reconnect task that the rest of the server link falls back on.
class UserAuthRegisterAPI : public ApiModule {
public:
    void RegisterUser();
    void AuthUser();
    void UserReload();

    void UserRegisterCallback(const JsonNode& p_data);
    void UserAuthCallback(const JsonNode& p_data);
    void UserReloadCallback(const JsonNode& p_Data);

    // Starts the reconnect task anew; a running one is killed.
    void TryReconnectToServer(std::function<void()> p_OnConnectedAction,
                              std::function<void()> p_OnFailConnectionAction);
    bool IsReconnecting() const { return _reconnectHandle.IsRunning(); }

    // After a resume from the background: reload the user, reconnecting first if needed.
    void UserReloadAfterSoftCloseHandle();

private:
    void Awake() override;
    void Start() override;

    engine::Task C_TryReconnectToServer(std::function<void()> p_OnConnectedAction,
                                        std::function<void()> p_OnFailConnectionAction);

    engine::TaskHandle _reconnectHandle;
    engine::Subscription _afterSoftCloseSubscription;
};

} // namespace Tessory::Networking
