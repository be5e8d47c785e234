#pragma once

#include <nlohmann/json.hpp>

#include <map>
#include <string>

#include "net/E_APIError.h"
#include "net/E_WssEndPoint.h"
#include "net/WssRequest.h"
#include "platform/scene/Component.h"
#include "platform/scene/Event.h"
#include "platform/scene/Singleton.h"

namespace Tessory::Networking {
class UserAuthRegisterAPI;
}

namespace Tessory::Managers {

// Between the connection and the API modules: every received text is read here, its request
// marked answered in the offline queue, and the callbacks of the answering endpoint called.
// Needs a WebSocketsManager on the same object.
class ApiManager : public engine::Component, public engine::Singleton<ApiManager> {
public:
    using JsonNode = nlohmann::ordered_json;
    using ListenerList = engine::Event<const JsonNode&>;

    // One callback list per endpoint, filled when the manager is created.
    static inline std::map<E_WssEndPoint, ListenerList> responseListenersList;

    // Set by the scene builder.
    Networking::UserAuthRegisterAPI* _userAuthRegisterModule = nullptr;

    static Networking::UserAuthRegisterAPI& UserAuthRegister();

    // Queues the request, then sends it when connected and authenticated, or starts the
    // reconnect task.
    static void SendRequest(const Networking::WssRequest& p_WssRequest);

    void InitializeResponseListenerList();
    void ProcessSocketMessageHandle(const std::string& p_message);

    // The last message read (tests).
    const JsonNode& CachedJsonNode() const { return _cachedJsonNode; }
    E_WssEndPoint CachedEndPoint() const { return _endPoint; }
    E_APIError CachedApiError() const { return _apiError; }

private:
    void Awake() override;
    void OnDestroy() override;

    JsonNode _cachedJsonNode;
    E_WssEndPoint _endPoint = E_WssEndPoint::none;
    E_APIError _apiError = E_APIError::none;
    engine::Subscription _messageSubscription;
};

} // namespace Tessory::Managers
