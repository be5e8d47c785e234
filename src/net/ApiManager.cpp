/*
 * Passes requests out to the socket and received messages back to the endpoint callbacks. Outgoing
 * requests enter the offline queue before any attempt to send; an incoming message reports its
 * request id to that queue, then raises its endpoint's list. The lists are static and are rebuilt
 * in Awake, so a listener has to join after that to be kept.
 */
#include "net/ApiManager.h"

#include <spdlog/spdlog.h>

#include <stdexcept>

#include "net/OfflineRequestsQueueSO.h"
#include "net/ResponseMessage.h"
#include "net/ServerRecords.h"
#include "net/UserAuthRegisterAPI.h"
#include "net/UserDataSO.h"
#include "net/WebSocketsManager.h"
#include "platform/io/JsonText.h"

namespace Tessory::Managers {

using Networking::ResponseMessage;

Networking::UserAuthRegisterAPI& ApiManager::UserAuthRegister() {
    if (Instance() == nullptr || Instance()->_userAuthRegisterModule == nullptr) {
        throw std::logic_error("ApiManager::UserAuthRegister(): there is no user module");
    }
    return *Instance()->_userAuthRegisterModule;
}

void ApiManager::Awake() {
    ClaimInstance(this);
    // The lists are filled before the subscription, so the first message already finds them.
    InitializeResponseListenerList();
    _messageSubscription = WebSocketsManager::OnWebSocketMessageReceived.Join(
        [this](const std::string& p_message) { ProcessSocketMessageHandle(p_message); });
}

void ApiManager::OnDestroy() {
    _messageSubscription.Leave();
    ReleaseInstance();
}

void ApiManager::InitializeResponseListenerList() {
    // NOTE: a new manager (a new play scene) starts from empty lists, so callbacks of modules
    // from an earlier scene are never called.
    responseListenersList.clear();
    for (const E_WssEndPoint endPoint : AllWssEndPoints()) {
        responseListenersList.try_emplace(endPoint);
    }
}

void ApiManager::SendRequest(const Networking::WssRequest& p_WssRequest) {
    // Queued first, so the request is already recorded when the connection is down or the
    // reconnect below throws for want of a user module.
    Networking::ServerRecords::Queue().QueueRequest(p_WssRequest);
    if (WebSocketsManager::IsConnected() && Networking::ServerRecords::User().IsUserAuthed()) {
        WebSocketsManager::SendRequest(p_WssRequest.requestMessage);
    } else {
        UserAuthRegister().TryReconnectToServer(nullptr, nullptr);
    }
}

void ApiManager::ProcessSocketMessageHandle(const std::string& p_message) {
    std::string reason;
    std::optional<JsonNode> root = ResponseMessage::Parse(p_message, &reason);
    // Unreadable text is only logged here; processing goes on with a null node, or with the
    // non-object value itself.
    if (!root || !root->is_object()) {
        spdlog::debug(
            "[API Manager] Received a message that is not a JSON object ({}); read as endpoint none, "
            "request id 0",
            root ? "a JSON " + engine::JsonText::KindName(*root) : reason);
    }
    _cachedJsonNode = root ? std::move(*root) : JsonNode();
    _endPoint = ResponseMessage::EndPoint(_cachedJsonNode);

    if (Networking::ServerRecords::Present()) {
        Networking::ServerRecords::Queue().ProcessRequest(ResponseMessage::RequestId(_cachedJsonNode));
    }

    // A copy: a callback may take the manager's cached node away by dispatching again.
    const JsonNode node = _cachedJsonNode;
    // Looked up with find, so an endpoint without a list is passed over instead of gaining an
    // empty one.
    if (const auto found = responseListenersList.find(_endPoint); found != responseListenersList.end()) {
        found->second.Raise(node);
    }
    // Other endpoints end here and leave _apiError as the last error message set it.
    if (_endPoint != E_WssEndPoint::error) {
        return;
    }
    _apiError = ResponseMessage::Error(node);
    // Reached after the error listeners have run; a named error is left to them, while none starts
    // a reconnect.
    if (_apiError == E_APIError::none) {
        spdlog::debug(
            "[API Manager] Unknown parsed error, check wss for error type. Client now forces a UserReload.");
        UserAuthRegister().TryReconnectToServer(nullptr, nullptr);
    }
}

} // namespace Tessory::Managers
