/*
 * Gives API modules their route to the shared listener lists, the request queue and the socket.
 * The ordinary route goes through ApiManager; the other two use just the socket or just the queue.
 */
#include "net/ApiModule.h"

#include <spdlog/spdlog.h>

#include "net/ApiManager.h"
#include "net/OfflineRequestsQueueSO.h"
#include "net/SecretRedactor.h"
#include "net/ServerRecords.h"
#include "net/WebSocketsManager.h"

namespace Tessory::Networking {

void ApiModule::RegisterAPIListener(E_WssEndPoint p_WssEndPoint, ListenerCallback p_ListenerCallback) {
    // The subscription is stored because its lifetime keeps the callback joined.
    _listenerSubscriptions.push_back(
        Managers::ApiManager::responseListenersList[p_WssEndPoint].Join(std::move(p_ListenerCallback)));
}

void ApiModule::SendAPIRequest(E_WssEndPoint p_WssEndPoint, const RequestContent& p_ExtraContent) {
    Managers::ApiManager::SendRequest(WssRequest(p_WssEndPoint, p_ExtraContent));
}

void ApiModule::SendDirectAPIRequest(E_WssEndPoint p_WssEndPoint, const RequestContent& p_ExtraContent) {
    // Bypasses the connection and authentication tests of ApiManager::SendRequest.
    const WssRequest request(p_WssEndPoint, p_ExtraContent);
    Managers::WebSocketsManager::SendRequest(request.requestMessage);
    // The envelope is redacted before it reaches the log.
    spdlog::debug("[Register] {}", SecretRedactor::Redact(request.requestMessage));
}

void ApiModule::QueueApiRequest(E_WssEndPoint p_WssEndPoint, const RequestContent& p_ExtraContent) {
    ServerRecords::Queue().QueueRequest(WssRequest(p_WssEndPoint, p_ExtraContent));
}

} // namespace Tessory::Networking
