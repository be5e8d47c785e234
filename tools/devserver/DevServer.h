#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace devserver {

// Faults for tests of the game's server link.
struct Faults {
    // Each answer leaves this long after its request arrived.
    std::chrono::milliseconds answerDelay{0};
    // Requests are read and never answered.
    bool neverAnswer = false;
    // After this many answers on a connection, the server closes it (code 1001).
    std::optional<int> closeAfter;
    // Each answer is cut in half, so it is no valid JSON.
    bool malformed = false;
    // The first answer stops half-way through its frame and the connection drops, no close.
    bool dropMidMessage = false;
    // Each answer is sent this many times.
    int flood = 1;
};

struct DevServerOptions {
    std::string bindAddress = "127.0.0.1";
    // 0 picks a free port (tests); Port() tells which.
    std::uint16_t port = 8443;
    // Holds users.sqlite3, ca.pem and key.pem; created owner-only.
    std::filesystem::path dataDir;
    // The request-signing secret shared with the game.
    std::string secret;
    // Names the certificate is made for on the first run.
    std::vector<std::string> certificateNames{"localhost", "127.0.0.1", "::1"};
    Faults faults;
    // Receives one line per event; never a token or the secret. Empty: silent.
    std::function<void(const std::string&)> log;
};

// The development game server: TLS WebSocket on one network thread. Plain HTTPS GET "/"
// answers 200 (any other path 404), so the server also serves as a local internet check.
class DevServer {
public:
    explicit DevServer(DevServerOptions p_options);
    ~DevServer();
    DevServer(const DevServer&) = delete;
    DevServer& operator=(const DevServer&) = delete;

    // Prepares the data folder, certificate and database, listens, and starts the thread.
    // Throws std::runtime_error with a clear text (e.g. the port is taken).
    void Start();
    // Stops listening and drops every connection. Also done by the destructor.
    void Stop();

    std::uint16_t Port() const;
    std::filesystem::path CaFile() const;

    // Internal state, shared with the connection sessions.
    struct Impl;

private:
    std::unique_ptr<Impl> _impl;
};

} // namespace devserver
