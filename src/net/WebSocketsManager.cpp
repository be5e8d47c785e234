/*
 * Holds the current socket to the game server, together with replaced ones that have not yet been
 * found closed, and passes received texts to the listeners of OnWebSocketMessageReceived.
 * ConnectSocket() has to come first, as the send methods throw without a socket. Connecting and
 * sending share one response time-out: a text from any of the sockets stops it, and when it runs
 * out the current socket is closed. The state is static and outlives the component, so OnDestroy()
 * releases it by hand.
 */
#include "net/WebSocketsManager.h"

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include <unistd.h>

#include <filesystem>
#include <stdexcept>

#include "net/SecretRedactor.h"
#include "platform/io/Paths.h"
#include "platform/io/Settings.h"
#include "platform/scene/Tasks.h"

namespace Tessory::Managers {
namespace {

std::string ServerUri() {
    std::string host = engine::Settings::Text(WebSocketsManager::HOST_SETTING);
    const int port = engine::Settings::Int(WebSocketsManager::PORT_SETTING, WebSocketsManager::DEFAULT_PORT);
    if (host.find(':') != std::string::npos && host.front() != '[') {
        host = "[" + host + "]"; // an IPv6 address
    }
    return "wss://" + host + ":" + std::to_string(port) + "/";
}

// Why the CA file at p_path cannot vouch for the server, empty when it may.
std::string CaFileProblem(const std::string& p_path) {
    namespace fs = std::filesystem;
    // The error code keeps these calls from throwing, and a status that cannot be determined
    // counts as a missing file. The first problem found is returned, worded to finish the warning
    // sentence in WarnOnceIfUntrusted().
    std::error_code ec;
    const fs::file_status status = fs::status(p_path, ec);
    if (!fs::exists(status)) {
        return "does not exist";
    }
    if (!fs::is_regular_file(status)) {
        return "is not a file";
    }
    if (fs::file_size(p_path, ec) == 0 && !ec) {
        return "is empty";
    }
    if (::access(p_path.c_str(), R_OK) != 0) {
        return "cannot be read";
    }
    return {};
}

} // namespace

void WebSocketsManager::WarnOnceIfUntrusted(const std::string& p_caFile) {
    if (p_caFile.empty()) {
        return; // the system's certificates alone
    }
    const std::string path = engine::Paths::ExpandHome(p_caFile);
    const std::string problem = CaFileProblem(path);
    if (problem.empty()) {
        // Forgetting the path lets the same file be reported again if it breaks later: missing,
        // missing, present, missing warns at the first and the last connection.
        _untrustedCaFile.clear();
        return;
    }
    // Every reconnection asks again; the player hears it once.
    if (_untrustedCaFile == path) {
        return;
    }
    _untrustedCaFile = path;
    spdlog::warn(
        "[WSS] The server cannot be trusted, so the game plays offline: the CA file {} named by {} {}", path,
        CA_FILE_SETTING, problem);
}

std::string WebSocketsManager::DEV_URI() {
    return ServerUri();
}

std::string WebSocketsManager::LIVE_URI() {
    return ServerUri();
}

bool WebSocketsManager::IsConnected() {
    return _webSocket != nullptr && _webSocket->State() == engine::WebSocketState::Open;
}

int WebSocketsManager::WebSocketStatus() {
    // No socket reads as Unknown and not as Connecting, so a caller waiting for the connecting
    // state to end is not held up. Callers compare plain numbers, so they depend on the order of
    // the enum.
    return static_cast<int>(_webSocket != nullptr ? _webSocket->State() : engine::WebSocketState::Unknown);
}

void WebSocketsManager::ConnectSocket() {
    // The check is tested for presence before it is called, because calling an empty std::function
    // throws.
    const bool development = !_isProduction || !_isProduction();
    const std::string uri = development ? DEV_URI() : LIVE_URI();

    // NOTE: the earlier connection is kept, open or not, with its handlers: answers still
    // arriving on it reach the dispatcher. Only the ones that have closed are let go.
    if (_webSocket != nullptr) {
        _previousSockets.push_back(std::move(_webSocket));
    }
    // Runs after the push, so a socket that was replaced when already closed is released at once.
    // One that is still closing stays until a later ConnectSocket() finds it closed.
    std::erase_if(_previousSockets,
                  [](const auto& p_socket) { return p_socket->State() == engine::WebSocketState::Closed; });

    engine::WebSocketOptions options;
    options.caFile = engine::Settings::Text(CA_FILE_SETTING);
    if (engine::WebSocketClient::ReadsCaFile()) {
        WarnOnceIfUntrusted(options.caFile);
    }
    _webSocket = std::make_unique<engine::WebSocketClient>(uri, std::move(options));
    // The handlers keep this pointer instead of reading _webSocket, which may hold a newer socket
    // by the time they run. It stays valid after a replacement, since moving the unique_ptr to
    // _previousSockets does not move the socket itself. They are set before Connect() so that no
    // early event is missed.
    engine::WebSocketClient* socket = _webSocket.get();
    socket->SetOnOpen([socket] { OnWebsSocketOpen(*socket); });
    socket->SetOnMessage([socket](const std::string& p_message) { OnMessageReceived(*socket, p_message); });
    socket->SetOnClosed([socket](std::uint16_t p_code, const std::string& p_message) {
        OnWebSocketClosed(*socket, p_code, p_message);
    });
    socket->SetOnError([socket](const std::string& p_error) { OnError(*socket, p_error); });
    socket->Connect();
    // Opening the socket does not stop this clock; a received message does, and a send starts it
    // afresh.
    StartResponseTimeOut(RESPONSE_TIME_OUT, nullptr);
}

// The socket object is kept, so its state can still be asked for; the next ConnectSocket()
// replaces it.
void WebSocketsManager::CloseSocket() {
    if (_webSocket != nullptr) {
        _webSocket->Close();
        spdlog::debug("[WSS] WebSocket Closed");
    }
}

void WebSocketsManager::SendRequest(const std::string& p_requestMessage) {
    // Asks only whether a socket exists, not whether it is open; IsConnected() tells that.
    if (_webSocket == nullptr) {
        throw std::logic_error("WebSocketsManager::SendRequest(): there is no connection");
    }
    _webSocket->Send(p_requestMessage);
    StartResponseTimeOut(RESPONSE_TIME_OUT, nullptr);
}

void WebSocketsManager::SendInternetRequiredRequest(const std::string& p_requestMessage,
                                                    std::function<void()> p_TimeOutAction) {
    if (_webSocket == nullptr) {
        throw std::logic_error("WebSocketsManager::SendInternetRequiredRequest(): there is no connection");
    }
    _webSocket->Send(p_requestMessage);
    StartResponseTimeOut(INTERNET_REQUIRED_TIME_OUT, std::move(p_TimeOutAction));
}

void WebSocketsManager::StartResponseTimeOut(float p_TimeOut, std::function<void()> p_TimeOutCallback) {
    // One handle serves every caller, so a new start replaces both the clock and the callback of
    // the one before. If a plain send follows an internet-required one after 1 second, the
    // 2-second clock and its action are dropped and 4 seconds start without an action.
    _responseTimeOutHandle.Start(engine::StartRule::KillRunning, nullptr,
                                 [p_TimeOut, callback = std::move(p_TimeOutCallback)]() mutable {
                                     return C_ResponseTimeOut(p_TimeOut, std::move(callback));
                                 });
}

engine::Task WebSocketsManager::C_ResponseTimeOut(float p_TimeOut, std::function<void()> p_TimeOutCallback) {
    co_await engine::WaitForSeconds{p_TimeOut};
    // Closes the socket that is current when the time runs out, and does so before the callback:
    // in the other order, a connection opened by the callback would be the one closed.
    if (_webSocket != nullptr) {
        _webSocket->Close();
    }
    if (p_TimeOutCallback) {
        p_TimeOutCallback();
    }
}

void WebSocketsManager::OnWebsSocketOpen(engine::WebSocketClient&) {
    spdlog::debug("[WSS] WebSocket is Open");
}

void WebSocketsManager::OnMessageReceived(engine::WebSocketClient&, const std::string& p_message) {
    // Stopped before the listeners run, because a listener may send a request and so start a new
    // time-out, which a later kill would stop.
    if (_responseTimeOutHandle.IsRunning()) {
        _responseTimeOutHandle.Kill();
    }
    // NOTE: a handler's failure (a save that cannot be written) must not take the frame down
    // with it; the message is still logged below.
    try {
        OnWebSocketMessageReceived.Raise(p_message);
    } catch (const std::exception& e) {
        spdlog::error("[WSS] Handling a message failed: {}", e.what());
    }
    // Listeners get the full text, the log a masked one: {"access_token":"abc"} is logged as
    // {"access_token":"***"}.
    spdlog::debug("[WSS] MessageReceived : {}", Networking::SecretRedactor::Redact(p_message));
}

void WebSocketsManager::OnWebSocketClosed(engine::WebSocketClient&, std::uint16_t p_code,
                                          const std::string& p_message) {
    spdlog::debug("[WSS] WebSocket Closed!\nCode: {}\nMessage: {}", p_code, p_message);
}

void WebSocketsManager::OnError(engine::WebSocketClient&, const std::string& p_error) {
    spdlog::debug("[WSS] WebSocket Error: {}", p_error);
}

void WebSocketsManager::OnDestroy() {
    // Clearing the path lets the next play scene warn about the CA file again. The time-out was
    // started without a game object, so it is killed here, before the sockets go. The message
    // event and the production check are left as they are.
    _untrustedCaFile.clear();
    _responseTimeOutHandle.Kill();
    _webSocket.reset();
    _previousSockets.clear();
}

} // namespace Tessory::Managers
