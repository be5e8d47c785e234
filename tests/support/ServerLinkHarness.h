#pragma once

#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "net/Encrypt.h"
#include "net/WebSocketsManager.h"
#include "platform/io/FileIO.h"
#include "platform/io/LogCapture.h"
#include "platform/io/Paths.h"
#include "platform/io/Settings.h"
#include "platform/loop/Engine.h"
#include "support/ServerHarness.h"

namespace fivefold_test {

// Runs frames of no length until p_done holds: the network has time to work while game time,
// and with it every time-out, stands still. False when the (generous) frame count runs out.
inline bool FramesUntil(const std::function<bool()>& p_done, int p_maxFrames = 30000) {
    for (int i = 0; i < p_maxFrames; ++i) {
        engine::Engine::Frame(0.0);
        if (p_done()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// Points the game's settings at a test server (and its signing secret).
inline void UseServer(const TestServer& p_server) {
    using Tessory::Managers::WebSocketsManager;
    engine::Settings::Override(WebSocketsManager::HOST_SETTING, "127.0.0.1");
    engine::Settings::Override(WebSocketsManager::PORT_SETTING, std::to_string(p_server.Port()));
    engine::Settings::Override(WebSocketsManager::CA_FILE_SETTING, p_server.CaFile().string());
    engine::Settings::Override(Tessory::Networking::Encrypt::SECRET_SETTING, TEST_SECRET);
}

// A port where nothing listens (connections are refused at once).
inline void UseNoServer() {
    using Tessory::Managers::WebSocketsManager;
    engine::Settings::Override(WebSocketsManager::HOST_SETTING, "127.0.0.1");
    engine::Settings::Override(WebSocketsManager::PORT_SETTING, "1");
    engine::Settings::Override(Tessory::Networking::Encrypt::SECRET_SETTING, TEST_SECRET);
}

inline std::filesystem::path SaveFile(const std::string& p_typeName) {
    return engine::Paths::PersistentDataPath() / "Data" / (p_typeName + ".qdat.dev");
}

// The save file parsed, or null when it is missing or not JSON.
inline nlohmann::ordered_json ReadSaveFile(const std::string& p_typeName) {
    const auto path = SaveFile(p_typeName);
    if (!std::filesystem::exists(path)) {
        return nullptr;
    }
    return nlohmann::ordered_json::parse(engine::FileIO::ReadAll(path), nullptr, false);
}

// The texts the game logged as received, in order, without the prefix.
inline std::vector<std::string> Received(const engine::LogCapture& p_log) {
    static const std::string PREFIX = "[WSS] MessageReceived : ";
    std::vector<std::string> out;
    for (const auto& text : p_log.Texts()) {
        if (text.rfind(PREFIX, 0) == 0) {
            out.push_back(text.substr(PREFIX.size()));
        }
    }
    return out;
}

// The texts logged with p_prefix, without it.
inline std::vector<std::string> LinesAfter(const engine::LogCapture& p_log, const std::string& p_prefix) {
    std::vector<std::string> out;
    for (const auto& text : p_log.Texts()) {
        if (text.rfind(p_prefix, 0) == 0) {
            out.push_back(text.substr(p_prefix.size()));
        }
    }
    return out;
}

inline bool HasReceived(const engine::LogCapture& p_log, const std::string& p_part) {
    for (const auto& text : Received(p_log)) {
        if (text.find(p_part) != std::string::npos) {
            return true;
        }
    }
    return false;
}

} // namespace fivefold_test
