#pragma once

#include <nlohmann/json.hpp>

#include <functional>
#include <vector>

#include "net/E_WssEndPoint.h"
#include "net/WssRequest.h"
#include "platform/scene/Component.h"
#include "platform/scene/Event.h"

namespace Tessory::Networking {

// Base of the components that talk to one part of the game server's interface: they add
// response callbacks and issue requests in one of three ways.
class ApiModule : public engine::Component {
public:
    using JsonNode = nlohmann::ordered_json;
    using ListenerCallback = std::function<void(const JsonNode&)>;

    // Adds the callback to the endpoint's list; it leaves the list when this module goes.
    void RegisterAPIListener(E_WssEndPoint p_WssEndPoint, ListenerCallback p_ListenerCallback);
    // Queued, then sent at once when connected and authenticated, else by the reconnect task.
    void SendAPIRequest(E_WssEndPoint p_WssEndPoint, const RequestContent& p_ExtraContent = {});
    // Sent at once over the current connection, never queued; the caller has an open
    // connection.
    void SendDirectAPIRequest(E_WssEndPoint p_WssEndPoint, const RequestContent& p_ExtraContent = {});
    // Only queued.
    void QueueApiRequest(E_WssEndPoint p_WssEndPoint, const RequestContent& p_ExtraContent = {});

private:
    std::vector<engine::Subscription> _listenerSubscriptions;
};

} // namespace Tessory::Networking
