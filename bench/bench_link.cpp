// Cost of the server link: building and signing one request envelope (beside the bare SHA-1
// of the same text), and the time from loading the start scene to an authenticated user
// against the development server on loopback, for a first start (register, then
// authenticate) and a later one (authenticate only). The loop here runs frames back to back
// on a real clock, so the figures are the link's own; bench/link-startup.sh measures the
// whole game process with its idle loop.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>

#include "DevServer.h"
#include "app/Scenes.h"
#include "assets/DataManager.h"
#include "net/Encrypt.h"
#include "net/RequestAutoId.h"
#include "net/UserDataSO.h"
#include "net/WebSocketsManager.h"
#include "net/WssRequest.h"
#include "platform/audio/Audio.h"
#include "platform/io/Paths.h"
#include "platform/io/Settings.h"
#include "platform/loop/Engine.h"
#include "platform/scene/SceneManager.h"

namespace {

using Tessory::Data::DataManager;
using Tessory::Managers::WebSocketsManager;
using Tessory::Networking::Encrypt;
using Tessory::Networking::RequestAutoId;
using Tessory::Networking::WssRequest;

// A made-up secret of the right shape, shared by the benchmark's server and envelopes.
constexpr const char* BENCH_SECRET = "bX4!kQ9#rT2$wM7&zP5*hL3@";

class TempFolder {
public:
    TempFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "fivefold-bench-link-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("mkdtemp failed");
        }
        _path = pattern;
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(_path, ignored);
    }
    const std::filesystem::path& Path() const { return _path; }

private:
    std::filesystem::path _path;
};

void UseSecret() {
    engine::Settings::Override(Encrypt::SECRET_SETTING, BENCH_SECRET);
}

void BuildAndSignAuthEnvelope(benchmark::State& p_state) {
    UseSecret();
    const std::string token(64, 'a');
    for (auto _ : p_state) {
        WssRequest request(E_WssEndPoint::user_auth,
                           {{"user_id", 1234}, {"access_token", token}, {"app_version", "0.1.0"}});
        benchmark::DoNotOptimize(request.requestMessage.data());
    }
}
BENCHMARK(BuildAndSignAuthEnvelope);

void BuildAndSignReloadEnvelope(benchmark::State& p_state) {
    UseSecret();
    for (auto _ : p_state) {
        RequestAutoId::Reset();
        WssRequest request(E_WssEndPoint::user_reload);
        benchmark::DoNotOptimize(request.requestMessage.data());
    }
}
BENCHMARK(BuildAndSignReloadEnvelope);

// The digest alone over a text of the auth envelope's length, for comparison.
void Sha1OfAnAuthEnvelope(benchmark::State& p_state) {
    UseSecret();
    const std::string text =
        WssRequest(E_WssEndPoint::user_auth,
                   {{"user_id", 1234}, {"access_token", std::string(64, 'a')}, {"app_version", "0.1.0"}})
            .requestMessage;
    for (auto _ : p_state) {
        benchmark::DoNotOptimize(Encrypt::GetSHA1(text));
    }
}
BENCHMARK(Sha1OfAnAuthEnvelope);

// Loads the start scene and runs frames on the real clock until the user is authenticated.
void RunUntilAuthed() {
    engine::Engine::Reset();
    RequestAutoId::Reset();
    engine::SceneManager::LoadScene(START_SCENE);
    auto last = std::chrono::steady_clock::now();
    for (long frames = 0;; ++frames) {
        const auto now = std::chrono::steady_clock::now();
        engine::Engine::Frame(std::chrono::duration<double>(now - last).count());
        last = now;
        if (DataManager::Instance() != nullptr && DataManager::UserData().IsUserAuthed()) {
            return;
        }
        if (frames > 2'000'000 || (WebSocketsManager::WebSocketStatus() == 3 && frames > 100)) {
            throw std::runtime_error("bench_link: the user was not authenticated");
        }
        std::this_thread::yield();
    }
}

void StartToUserAuthed(benchmark::State& p_state, bool p_firstStart) {
    TempFolder serverDir;
    devserver::DevServerOptions options;
    options.port = 0;
    options.dataDir = serverDir.Path();
    options.secret = BENCH_SECRET;
    devserver::DevServer server(options);
    server.Start();

    engine::Audio::UseRecording();
    engine::SceneManager::UnregisterAll();
    RegisterScenes();
    UseSecret();
    engine::Settings::Override(WebSocketsManager::HOST_SETTING, "127.0.0.1");
    engine::Settings::Override(WebSocketsManager::PORT_SETTING, std::to_string(server.Port()));
    engine::Settings::Override(WebSocketsManager::CA_FILE_SETTING, server.CaFile().string());

    TempFolder data;
    engine::Paths::SetPersistentDataPath(data.Path());
    if (!p_firstStart) {
        RunUntilAuthed(); // the account the later starts use
    }
    for (auto _ : p_state) {
        if (p_firstStart) {
            p_state.PauseTiming();
            engine::Engine::Reset();
            std::filesystem::remove_all(data.Path() / "Data");
            p_state.ResumeTiming();
        }
        RunUntilAuthed();
    }
    engine::Engine::Reset();
    engine::Paths::Reset();
    engine::SceneManager::UnregisterAll();
}
BENCHMARK_CAPTURE(StartToUserAuthed, FirstStart, true)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(StartToUserAuthed, LaterStart, false)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
