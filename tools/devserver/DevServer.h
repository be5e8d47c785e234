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

// Key exchange groups the server (and the load generator) accept, fastest first; the system's
// other TLS settings stay.
inline constexpr const char* TLS_KEY_EXCHANGE_GROUPS = "X25519:P-256:P-384";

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

// What a public server holds back. Zero turns a limit off where noted.
struct Limits {
    std::size_t maxMessageBytes = 64 * 1024;
    std::chrono::milliseconds tlsHandshakeTimeout{10000};
    // From the end of TLS to the WebSocket upgrade answered.
    std::chrono::milliseconds webSocketHandshakeTimeout{10000};
    // A connection from which nothing arrives for this long is closed; a ping goes out half-way,
    // so a live game (whose client answers pings) stays connected however long it waits. 0: off.
    std::chrono::milliseconds idleTimeout{120000};
    std::size_t maxConnections = 20000;         // per server; 0: off
    std::size_t maxConnectionsPerAddress = 256; // 0: off
    // Connections in their TLS or WebSocket handshake at once, per network thread; further ones
    // wait in the kernel's accept queue, so that a crowd arriving together does not hold up the
    // requests of players already in (each handshake waiting its turn in a thread delays them).
    // 0: off.
    std::size_t maxHandshakesPerThread = 4;
    // Requests per second per connection, and the burst above it; later requests wait their
    // turn, and a connection with more than maxPendingRequests waiting is closed (1008).
    double requestsPerSecond = 20;
    double requestBurst = 64;
    std::size_t maxPendingRequests = 256;
    // How long an answered request is remembered as answered.
    std::chrono::seconds keepAnswered{7 * 24 * 3600};
};

struct DevServerOptions {
    std::string bindAddress = "127.0.0.1";
    // 0 picks a free port (tests); Port() tells which.
    std::uint16_t port = 8443;
    // Holds users.sqlite3 (with the default store), ca.pem and key.pem; created owner-only.
    std::filesystem::path dataDir;
    // "sqlite:PATH" or "postgresql://..."; empty: sqlite:<dataDir>/users.sqlite3.
    std::string store;
    // Certificate chain and key files; both empty: the self-signed development pair in dataDir.
    std::filesystem::path certificateFile;
    std::filesystem::path keyFile;
    // The request-signing secret shared with the game.
    std::string secret;
    // Names the certificate is made for on the first run.
    std::vector<std::string> certificateNames{"localhost", "127.0.0.1", "::1"};
    // Network threads.
    int threads = 2;
    // Store connections, the queue of work waiting for them, and how long a request waits for
    // the store before it is answered "server_busy" (below the game's 4 s answer time-out).
    // A registration holds its connection while its commit is flushed; with a slow disk, four
    // were all held at once often enough that logins queued behind them.
    int storeConnections = 8;
    std::size_t storeQueue = 4096;
    std::chrono::milliseconds storeTimeout{2000};
    Limits limits;
    // Pages of these origins ("https://game.example.org", "http://localhost:8080") may open a
    // WebSocket; an upgrade with another Origin header is refused with 403. A request without
    // one (the game itself, a load generator) is not a browser's and is served.
    std::vector<std::string> allowedOrigins;
    // The browser build's folder, served over HTTPS on the same port (GET and HEAD of its
    // files); its pages' own origin, https:// and the host they were loaded from, is allowed.
    // Empty: no files, GET "/" is the plain internet check.
    std::filesystem::path webRoot;
    Faults faults;
    // Counters go to the log this often; 0: only on request (LogCounters()).
    std::chrono::seconds countersInterval{0};
    // One log line per registration and authentication.
    bool logRequests = true;
    // Receives one line per event; never a token or the secret. Empty: silent.
    std::function<void(const std::string&)> log;
};

// A snapshot of the server's counters.
struct Counters {
    std::int64_t connectionsOpen = 0;
    std::int64_t connectionsAccepted = 0;
    std::int64_t connectionsRefused = 0; // over a connection limit
    std::int64_t handshakesFailed = 0;   // TLS or WebSocket, time-outs included
    std::int64_t originsRefused = 0;     // upgrades from a page of an origin not allowed
    std::int64_t registrations = 0;
    std::int64_t authentications = 0;
    std::int64_t reloads = 0;
    std::int64_t alreadyProcessed = 0;
    std::int64_t errors = 0;          // error answers, server_busy included
    std::int64_t serverBusy = 0;      // answers given because the store did not answer in time
    std::int64_t closedForLimits = 0; // too big, too many waiting requests
    std::int64_t storeCalls = 0;
    double storeMeanMs = 0;
    double storeMaxMs = 0; // since the last LogCounters()
    std::int64_t answeredPruned = 0;
};

// The game server: TLS WebSocket on a few network threads, the store behind a pool of its
// own threads. Plain HTTPS GET "/" answers 200 (any other path 404), so the server also serves
// as a local internet check; GET "/health" answers 200 while the store answers and the server
// is not draining, else 503 (for a load balancer). With a web root, every other GET or HEAD is
// a file of the browser build, and "/server.json" tells its page that the game server is this
// origin.
class DevServer {
public:
    explicit DevServer(DevServerOptions p_options);
    ~DevServer();
    DevServer(const DevServer&) = delete;
    DevServer& operator=(const DevServer&) = delete;

    // Prepares the data folder, certificate and store, listens, and starts the threads.
    // Throws std::runtime_error with a clear text (e.g. the port is taken).
    void Start();
    // "/health" answers 503 from now on while everything else goes on as before, so a load
    // balancer takes the server out of its rotation before Drain() closes anything.
    void LeaveRotation();
    // Stops accepting, lets the answers in flight go out, closes every connection with 1001
    // ("going away") and returns when all are closed or p_timeout has passed; then stops.
    void Drain(std::chrono::milliseconds p_timeout);
    // Stops listening and drops every connection. Also done by the destructor.
    void Stop();

    std::uint16_t Port() const;
    std::filesystem::path CaFile() const;
    Counters Snapshot() const;
    // Writes the counters as one log line.
    void LogCounters();

    // Internal state, shared with the connection sessions.
    struct Impl;

private:
    std::unique_ptr<Impl> _impl;
};

} // namespace devserver
