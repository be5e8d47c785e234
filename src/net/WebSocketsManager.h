#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/net/WebSocketClient.h"
#include "platform/scene/Component.h"
#include "platform/scene/Event.h"
#include "platform/scene/Task.h"
#include "platform/scene/TaskHandle.h"

namespace Tessory::Managers {

// The one connection to the game server. Every member is static; the component sits on the
// API manager's object and drops the connections when the play scene goes.
//
// One response time-out watches the whole connection: every connect and send restarts it,
// any received message stops it, and when it fires the connection is closed.
class WebSocketsManager : public engine::Component {
public:
    static constexpr float RESPONSE_TIME_OUT = 4.0f;
    static constexpr float INTERNET_REQUIRED_TIME_OUT = 2.0f;
    static constexpr int DEFAULT_PORT = 8443;
    static constexpr const char* HOST_SETTING = "FIVEFOLD_SERVER_HOST";
    static constexpr const char* PORT_SETTING = "FIVEFOLD_SERVER_PORT";
    static constexpr const char* CA_FILE_SETTING = "FIVEFOLD_CA_FILE";

    // Raised once per received text, before it is logged.
    static inline engine::Event<const std::string&> OnWebSocketMessageReceived;

    // "wss://<host>:8443/" with the host (and, for tests, the port) from the settings. Both
    // environments use the same server.
    static std::string DEV_URI();
    static std::string LIVE_URI();

    static bool IsConnected();
    // 0 Connecting, 1 Open, 2 Closing, 3 Closed, 4 Unknown (also with no connection).
    static int WebSocketStatus();

    // Opens a new connection. An earlier one is left as it is: it keeps its handlers.
    static void ConnectSocket();
    // Whether this is a production build, asked at every connection. The application above
    // answers it (the game manager, while it lives); without an answer it is development.
    static void SetProductionCheck(std::function<bool()> p_isProduction) {
        _isProduction = std::move(p_isProduction);
    }
    static void CloseSocket();
    // Sends one text and restarts the response time-out. Throws std::logic_error before the
    // first ConnectSocket.
    static void SendRequest(const std::string& p_requestMessage);
    static void SendInternetRequiredRequest(const std::string& p_requestMessage,
                                            std::function<void()> p_TimeOutAction);
    static engine::Task C_ResponseTimeOut(float p_TimeOut, std::function<void()> p_TimeOutCallback);

    static void OnWebsSocketOpen(engine::WebSocketClient& p_webSocket);
    static void OnMessageReceived(engine::WebSocketClient& p_webSocket, const std::string& p_message);
    static void OnWebSocketClosed(engine::WebSocketClient& p_webSocket, std::uint16_t p_code,
                                  const std::string& p_message);
    static void OnError(engine::WebSocketClient& p_webSocket, const std::string& p_error);

    // Whether the response time-out is running (tests and the bench).
    static bool IsResponseTimeOutRunning() { return _responseTimeOutHandle.IsRunning(); }

private:
    void OnDestroy() override;

    static void StartResponseTimeOut(float p_TimeOut, std::function<void()> p_TimeOutCallback);
    // A CA file that is named but missing, empty or unreadable leaves every connection
    // refused before it starts: said once, at warning, instead of a debug line a try.
    static void WarnOnceIfUntrusted(const std::string& p_caFile);

    static inline std::unique_ptr<engine::WebSocketClient> _webSocket;
    // Connections replaced by a newer one while still open; they live on until they close.
    static inline std::vector<std::unique_ptr<engine::WebSocketClient>> _previousSockets;
    static inline engine::TaskHandle _responseTimeOutHandle;
    static inline std::function<bool()> _isProduction;
    // The CA file last warned about.
    static inline std::string _untrustedCaFile;
};

} // namespace Tessory::Managers
