/*
 * Signs the player in to the game server and sends again what the queue still holds. Senders get
 * no answer back: the listeners set up in Start() write the answers into the shared user record,
 * and the reconnect task polls that record to learn when it may go on. The task's order matters:
 * connect, register if there is no account, authenticate, resend the queue, then reload the user.
 * A resume from the background takes the short way, a reload alone, while the connection is still
 * open.
 */
#include "net/UserAuthRegisterAPI.h"

#include <spdlog/spdlog.h>

#include "net/IGameLink.h"
#include "net/OfflineRequestsQueueSO.h"
#include "net/ResponseMessage.h"
#include "net/ServerRecords.h"
#include "net/UserDataSO.h"
#include "net/WebSocketsManager.h"
#include "platform/io/Device.h"

namespace Tessory::Networking {
namespace {

using Managers::WebSocketsManager;

// Polled by the reconnect task across frames, during which the records may be taken back. Asking
// Present() first makes that read as false, where User() would throw.
bool IsPlayerRegistered() {
    return ServerRecords::Present() && ServerRecords::User().IsPlayerRegistered();
}

bool IsUserAuthed() {
    return ServerRecords::Present() && ServerRecords::User().IsUserAuthed();
}

} // namespace

void UserAuthRegisterAPI::Awake() {
    _afterSoftCloseSubscription =
        IGameLink::Current().AfterSoftClose().Join([this] { UserReloadAfterSoftCloseHandle(); });
}

void UserAuthRegisterAPI::Start() {
    RegisterAPIListener(E_WssEndPoint::user_register,
                        [this](const JsonNode& p_data) { UserRegisterCallback(p_data); });
    RegisterAPIListener(E_WssEndPoint::user_auth,
                        [this](const JsonNode& p_data) { UserAuthCallback(p_data); });
    RegisterAPIListener(E_WssEndPoint::user_reload,
                        [this](const JsonNode& p_data) { UserReloadCallback(p_data); });
}

void UserAuthRegisterAPI::RegisterUser() {
    SendDirectAPIRequest(E_WssEndPoint::user_register, {
                                                           {"platform", engine::Device::OperatingSystem()},
                                                           {"device_id", engine::Device::UniqueIdentifier()},
                                                           {"language", IGameLink::Current().CountryCode()},
                                                           {"app_version", engine::Device::AppVersion()},
                                                       });
}

// Needs a record that is handed in, or User() throws, and one that already holds an account; the
// reconnect task therefore calls it only after IsPlayerRegistered() has held.
void UserAuthRegisterAPI::AuthUser() {
    const Data::UserDataSO& user = ServerRecords::User();
    SendDirectAPIRequest(E_WssEndPoint::user_auth, {
                                                       {"user_id", user.userId},
                                                       {"access_token", user.userAuthToken},
                                                       {"app_version", engine::Device::AppVersion()},
                                                   });
}

void UserAuthRegisterAPI::UserReload() {
    SendAPIRequest(E_WssEndPoint::user_reload);
}

void UserAuthRegisterAPI::UserRegisterCallback(const JsonNode& p_data) {
    // A user id sent as 42 or as "42" gives 42 either way; a missing or out-of-range one gives
    // nothing and leads to the refusal below.
    const std::optional<int> userId = ResponseMessage::IntMember(p_data, "user_id");
    const auto token = p_data.find("access_token");
    // NOTE: a stored account is never replaced by half of one.
    if (!userId || token == p_data.end() || !token->is_string() ||
        token->get_ref<const std::string&>().empty()) {
        spdlog::error("[UserAuth] A registration response without a user id and an access token was ignored");
        return;
    }
    // Both fields are set before the save, so id and token are written as a pair. The non-empty
    // token is also what turns IsPlayerRegistered() true and lets a waiting reconnect task move
    // on.
    Data::UserDataSO& user = ServerRecords::User();
    user.userId = *userId;
    user.userAuthToken = token->get<std::string>();
    user.SaveData();
}

void UserAuthRegisterAPI::UserAuthCallback(const JsonNode&) {
    ServerRecords::User().SetIsUserAuthed(true);
}

void UserAuthRegisterAPI::UserReloadCallback(const JsonNode&) {}

void UserAuthRegisterAPI::TryReconnectToServer(std::function<void()> p_OnConnectedAction,
                                               std::function<void()> p_OnFailConnectionAction) {
    spdlog::debug("[UserAuth] Trying to reconnect");
    // The callbacks are run only from inside the task, so killing a running attempt also drops the
    // callbacks it was given. The task takes its own copies, which live in its frame across the
    // waits.
    _reconnectHandle.Start(
        engine::StartRule::KillRunning, &gameObject(),
        [this, connected = std::move(p_OnConnectedAction), failed = std::move(p_OnFailConnectionAction)] {
            return C_TryReconnectToServer(connected, failed);
        });
}

engine::Task UserAuthRegisterAPI::C_TryReconnectToServer(std::function<void()> p_OnConnectedAction,
                                                         std::function<void()> p_OnFailConnectionAction) {
    WebSocketsManager::ConnectSocket();
    // Status 0 is Connecting; any other state, Unknown included, ends the wait. ConnectSocket()
    // has also started the response time-out, which closes the socket after 4 seconds without a
    // message.
    co_await engine::WaitWhile{[] { return WebSocketsManager::WebSocketStatus() == 0; }};
    // The fail action reports a connection that did not open; the later steps do not run it.
    if (!WebSocketsManager::IsConnected()) {
        if (p_OnFailConnectionAction) {
            p_OnFailConnectionAction();
        }
        co_return;
    }

    if (!IsPlayerRegistered()) {
        // Registrations are never queued, so with no account the way in is a registration.
        RegisterUser();
        co_await engine::WaitUntil{[] { return IsPlayerRegistered(); }};
    }
    AuthUser();
    co_await engine::WaitUntil{[] { return IsUserAuthed(); }};

    // Fetched after the waits and not before them, so that no reference to the record is held
    // while the task is suspended.
    Data::OfflineRequestsQueueSO& queue = ServerRecords::Queue();
    // An answered entry is only marked, so it must be dropped here or it would be sent again. With
    // requests 5, 6 and 7 queued and 5 answered, 6 and 7 go out.
    queue.ClearProcessedRequests();
    // A copy of the texts: sending never changes the queue, but a handler might.
    std::vector<std::string> messages;
    messages.reserve(queue.requestList.size());
    for (const WssRequest& request : queue.requestList) {
        messages.push_back(request.requestMessage);
    }
    // Goes out in list order, oldest first. Each send restarts the one response time-out, so its 4
    // seconds count from the latest send, not from the first.
    for (const std::string& message : messages) {
        WebSocketsManager::SendRequest(message);
    }
    // Asked for after the resent requests, so that those are handed over before the reload.
    SendAPIRequest(E_WssEndPoint::user_reload);

    // The success action runs one frame after the sends; it does not mean that the resent requests
    // or the reload have been answered.
    co_await engine::NextFrame{};
    if (p_OnConnectedAction) {
        p_OnConnectedAction();
    }
}

void UserAuthRegisterAPI::UserReloadAfterSoftCloseHandle() {
    if (!IGameLink::Current().IsPlaySceneActive() || IGameLink::Current().IsFullScreenAdShown()) {
        return;
    }
    // NOTE: this runs inside the engine's resume notice; a failure here (a request that
    // cannot be signed or saved) is logged rather than taken out of the resume.
    try {
        if (WebSocketsManager::IsConnected()) {
            SendAPIRequest(E_WssEndPoint::user_reload);
        } else {
            // No callbacks are needed: the task skips empty ones, and it ends with a user_reload
            // of its own, so both branches ask for the same thing.
            TryReconnectToServer(nullptr, nullptr);
        }
    } catch (const std::exception& e) {
        spdlog::error("[UserAuth] Reloading the user after the resume failed: {}", e.what());
    }
}

} // namespace Tessory::Networking
