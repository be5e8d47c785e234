#pragma once

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "DevServer.h"
#include "platform/io/MainThread.h"
#include "platform/net/WebSocketClient.h"
#include "support/ScratchFolder.h"

namespace fivefold_test {

// A made-up signing secret of the right shape, shared by the test server and the envelopes.
inline constexpr const char* TEST_SECRET = "Tq7#xW2!mP9@vL4$nB6&kR8*";

// Runs the main-thread queue until p_done holds; false when the generous deadline passes
// first (a hang, not a speed figure).
inline bool PumpUntil(const std::function<bool()>& p_done,
                      std::chrono::milliseconds p_deadline = std::chrono::seconds(20)) {
    const auto end = std::chrono::steady_clock::now() + p_deadline;
    while (true) {
        // Draining first lets p_done see the effect of work queued just now. The deadline is
        // tested last, so even a deadline of zero gets one drain and one check.
        engine::MainThread::Drain();
        if (p_done()) {
            return true;
        }
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        // The short sleep leaves time for the network threads without a busy loop.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// Keeps what a client reported, in order.
struct Recorder {
    // The callbacks capture this recorder's address, so it must stay in place for as long as the
    // client can call them. Nothing here is locked, so they must arrive on the thread that reads
    // the fields.
    void Attach(engine::WebSocketClient& p_client) {
        p_client.SetOnOpen([this] { events.push_back("open"); });
        p_client.SetOnMessage([this](const std::string& p_text) {
            events.push_back("message");
            messages.push_back(p_text);
        });
        p_client.SetOnClosed([this](std::uint16_t p_code, const std::string& p_reason) {
            events.push_back("closed");
            closeCode = p_code;
            closeReason = p_reason;
            ++closedCount;
        });
        p_client.SetOnError([this](const std::string& p_error) {
            events.push_back("error");
            errors.push_back(p_error);
        });
    }
    bool Has(const std::string& p_event) const {
        for (const auto& event : events) {
            if (event == p_event) {
                return true;
            }
        }
        return false;
    }

    std::vector<std::string> events;
    std::vector<std::string> messages;
    std::vector<std::string> errors;
    std::uint16_t closeCode = 0;
    std::string closeReason;
    int closedCount = 0;
};

// The game server, in this process, on a loopback port the kernel chose, with a data folder
// of its own (or p_dataDir, to share a certificate) and its log kept.
class TestServer {
public:
    using Tune = std::function<void(devserver::DevServerOptions&)>;

    // Any option: p_tune changes the defaults before the start.
    explicit TestServer(const Tune& p_tune, const std::filesystem::path& p_dataDir = {}) {
        devserver::DevServerOptions options;
        options.port = 0;
        options.dataDir = p_dataDir.empty() ? _dir.Path() : p_dataDir;
        options.secret = TEST_SECRET;
        options.log = [this](const std::string& p_line) {
            std::lock_guard lock(_mutex);
            _log.push_back(p_line);
        };
        if (p_tune) {
            p_tune(options);
        }
        _dataDir = options.dataDir;
        _server = std::make_unique<devserver::DevServer>(std::move(options));
        _server->Start();
    }
    // Faults, and the names the development certificate is made for.
    explicit TestServer(devserver::Faults p_faults = {}, std::vector<std::string> p_names = {},
                        const std::filesystem::path& p_dataDir = {})
        : TestServer(
              [&](devserver::DevServerOptions& p_options) {
                  p_options.faults = p_faults;
                  if (!p_names.empty()) {
                      p_options.certificateNames = std::move(p_names);
                  }
              },
              p_dataDir) {}

    devserver::DevServer& operator*() { return *_server; }
    devserver::DevServer* operator->() { return _server.get(); }
    std::uint16_t Port() const { return _server->Port(); }
    std::string Uri(const std::string& p_host = "127.0.0.1") const {
        return "wss://" + p_host + ":" + std::to_string(Port()) + "/";
    }
    engine::WebSocketOptions TrustingOptions() const {
        engine::WebSocketOptions options;
        options.caFile = _server->CaFile().string();
        return options;
    }
    std::filesystem::path CaFile() const { return _server->CaFile(); }
    const std::filesystem::path& DataDir() const { return _dataDir; }
    void Stop() { _server->Stop(); }
    std::vector<std::string> Log() const {
        std::lock_guard lock(_mutex);
        return _log;
    }

private:
    ScratchFolder _dir;
    std::filesystem::path _dataDir;
    mutable std::mutex _mutex;
    std::vector<std::string> _log;
    // Declared last and so destroyed first: its log callback uses the mutex and the list above,
    // and its data may lie in _dir.
    std::unique_ptr<devserver::DevServer> _server;
};

} // namespace fivefold_test
