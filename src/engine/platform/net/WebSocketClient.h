#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace engine {

enum class WebSocketState : int { Connecting = 0, Open = 1, Closing = 2, Closed = 3, Unknown = 4 };

struct WebSocketOptions {
    // A PEM file of extra trust anchors (the development server's certificate), used besides
    // the system trust store. A leading "~/" stands for the home folder. Empty: system only.
    std::string caFile;
    // Time for resolving and connecting.
    std::chrono::milliseconds connectTimeout{10000};
    // Time for each of the TLS handshake, the WebSocket opening and the closing handshake.
    std::chrono::milliseconds handshakeTimeout{10000};
    // A longer incoming message fails the connection (close code 1009).
    std::size_t maxMessageSize = 1024 * 1024;
};

// A secure WebSocket ("wss://host[:port][/path]") client. The server's certificate chain and
// host name are always verified; TLS 1.2 or newer.
//
// Every callback runs on the main thread, from MainThread::Drain, never inside a call of
// this class. State() is the main thread's view and changes together with the callbacks:
// Connecting after Connect(), Open with the open callback, Closing after Close(), Closed with
// the closed callback. A connection that fails, opening or open, raises error(text) and then
// closed(1006, ""); a close by either side raises closed(code, reason) alone.
class WebSocketClient {
public:
    explicit WebSocketClient(std::string p_uri, WebSocketOptions p_options = {});
    // No callback runs after destruction; an open connection is closed in the background.
    ~WebSocketClient();
    WebSocketClient(const WebSocketClient&) = delete;
    WebSocketClient& operator=(const WebSocketClient&) = delete;

    void SetOnOpen(std::function<void()> p_callback);
    void SetOnMessage(std::function<void(const std::string&)> p_callback);
    void SetOnClosed(std::function<void(std::uint16_t, const std::string&)> p_callback);
    void SetOnError(std::function<void(const std::string&)> p_callback);

    // Starts connecting in the background. Only the first call of a client does anything.
    void Connect();
    // Queues one text message; messages leave in the order of the calls. Raises an error
    // (and sends nothing) when the connection is not open.
    void Send(std::string p_text);
    // Starts the closing handshake (code 1000), or abandons a connection still opening.
    void Close();

    WebSocketState State() const;
    const std::string& Uri() const { return _uri; }

    // Whether WebSocketOptions::caFile is read at all: not where TLS and its trust are the
    // browser's, so a missing file there says nothing about the connection.
    static bool ReadsCaFile();

private:
    struct Shared;
    class Session;

    std::string _uri;
    WebSocketOptions _options;
    std::shared_ptr<Shared> _shared;
    std::shared_ptr<Session> _session;
    bool _started = false;
};

} // namespace engine
