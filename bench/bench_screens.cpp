// Per-frame CPU cost of the real play scene: the update (Engine::Frame, no drawing), the
// draw (DrawList::Build + UiRenderer::Draw with SDL's software renderer) and, in a window,
// the present, timed apart and together, as median, 99th percentile and maximum, in three
// moments:
//   result    the result screen of a chapter's last level (confetti, gift, flying coins),
//             its whole show sequence;
//   flip      a submitted row of the game screen turning its boxes over, one by one;
//   dashboard the idle dashboard, the tutorial already seen.
// Off-screen (a 540x960 memory target) every frame is drawn, changed or not; "changed"
// counts the frames a window would draw. With --window the same moments also run in a real
// 540x960 window (needs a display: xvfb-run -a), drawn and presented as the game's loop
// does, only when the frame changed.
//
//   build/release/bench/bench_screens [--runs N] [--screenshots DIR] [--window] [--sdl-only]
// --sdl-only leaves every pixel to SDL (the blends UiRenderer otherwise draws itself).
// N fresh starts of each moment (default 3); DIR gets the frame at 4 s of each (first run).

#include <SDL2/SDL.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "ads/AdmobManager.h"
#include "ads/FacebookManager.h"
#include "ads/FirebaseManager.h"
#include "app/Scenes.h"
#include "assets/DataManager.h"
#include "core/LevelsDatabaseSO.h"
#include "net/RequestAutoId.h"
#include "platform/io/Log.h"
#include "platform/io/Paths.h"
#include "platform/io/Settings.h"
#include "platform/io/WallClock.h"
#include "platform/loop/Engine.h"
#include "platform/loop/Window.h"
#include "platform/render/DrawList.h"
#include "platform/render/OffscreenTarget.h"
#include "platform/render/UiRenderer.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/SceneManager.h"
#include "platform/sdk/AdSdk.h"
#include "platform/sdk/AnalyticsSdk.h"
#include "platform/sdk/HouseAdsFullScreenView.h"
#include "platform/sdk/SocialSdk.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Screen.h"
#include "screens/ScreenBase.h"
#include "screens/ScreensManager.h"

namespace {
constexpr double DT = 1.0 / 60.0;
constexpr int WIDTH = 540;
constexpr int HEIGHT = 960;
// The result screen's show sequence runs about 8 s; the idle dashboard is timed as long.
constexpr double MEASURED_SECONDS = 8.0;

double ThreadCpuMicroseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e6 + static_cast<double>(now.tv_nsec) / 1e3;
}

struct Samples {
    std::vector<double> update;
    std::vector<double> draw;
    std::vector<double> present;
    std::vector<double> total;
    std::size_t changed = 0;
    std::size_t mostItems = 0;
};

double Percentile(std::vector<double> p_values, double p_fraction) {
    if (p_values.empty()) {
        return 0;
    }
    std::sort(p_values.begin(), p_values.end());
    // Nearest rank.
    const auto rank = static_cast<std::size_t>(std::ceil(p_fraction * static_cast<double>(p_values.size())));
    return p_values[std::clamp<std::size_t>(rank, 1, p_values.size()) - 1];
}

void Report(const char* p_name, const Samples& p_samples) {
    std::printf("%s: %zu frames, %zu changed, up to %zu draw items\n", p_name, p_samples.update.size(),
                p_samples.changed, p_samples.mostItems);
    for (const auto& [label, values] :
         {std::pair{"update", &p_samples.update}, std::pair{"draw", &p_samples.draw},
          std::pair{"present", &p_samples.present}, std::pair{"frame", &p_samples.total}}) {
        if (values->empty()) {
            continue;
        }
        std::printf("  %-7s median %8.1f us   p99 %8.1f us   max %8.1f us\n", label, Percentile(*values, 0.5),
                    Percentile(*values, 0.99), *std::max_element(values->begin(), values->end()));
    }
}

// The game in this process, started on a fresh data folder with a saved progress: the real
// start and play scenes, a 60 Hz manual clock, no server, no window.
class Game {
public:
    explicit Game(const std::string& p_gameplayJson) {
        std::string pattern = (std::filesystem::temp_directory_path() / "fivefold-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("mkdtemp failed");
        }
        _data = pattern;
        std::filesystem::create_directories(_data / "Data");
        std::ofstream(_data / "Data" / "GameplayData.qdat.dev") << p_gameplayJson;
        engine::Paths::SetPersistentDataPath(_data);
        engine::Settings::LoadFromPaths();
        // Offline, and ads whose callbacks land on fixed frames: every run the same.
        engine::Settings::Override("FIVEFOLD_SERVER_HOST", "offline@127.0.0.1");
        engine::Settings::Override("FIVEFOLD_ADS_WAIT_FOR_CALLBACKS", "true");
        engine::Settings::Override("FIVEFOLD_ADS_LOAD_SECONDS", "0.5");
        engine::Settings::Override("FIVEFOLD_ADS_CLOSE_SECONDS", "1");
        engine::Engine::Reset();
        engine::AdSdk::Install(nullptr);
        engine::AnalyticsSdk::Install(nullptr);
        engine::SocialSdk::Install(nullptr);
        Tessory::Managers::AdmobManager::ResetStatics();
        Tessory::Managers::FirebaseManager::ResetStatics();
        Tessory::Managers::FacebookManager::ResetStatics();
        Tessory::Networking::RequestAutoId::Reset();
        engine::WallClock::SetManual(std::chrono::system_clock::now());
        engine::Screen::SetSize(WIDTH, HEIGHT);
        RegisterScenes();
        engine::SceneManager::LoadScene(START_SCENE);
        for (int i = 0; i < 10 && engine::SceneManager::ActiveSceneName() != GAME_SCENE; ++i) {
            Frame();
        }
        if (engine::SceneManager::ActiveSceneName() != GAME_SCENE) {
            throw std::runtime_error("the play scene did not load");
        }
    }
    ~Game() {
        engine::Engine::Reset();
        engine::SceneManager::UnregisterAll();
        engine::WallClock::UseReal();
        engine::Settings::Reset();
        engine::Paths::Reset();
        std::error_code ec;
        std::filesystem::remove_all(_data, ec);
    }
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    static void Frame() {
        engine::Engine::Frame(DT);
        engine::WallClock::Advance(std::chrono::duration<double>(DT));
    }
    static void Seconds(double p_seconds) {
        for (int i = 0; i < static_cast<int>(p_seconds / DT + 0.5); ++i) {
            Frame();
        }
    }
    static bool Tap(const std::string& p_name) {
        engine::GameObject* object = engine::GameObject::FindActive(p_name);
        if (object == nullptr) {
            return false;
        }
        engine::EventSystem::Tap(*object);
        return true;
    }
    static std::string TopScreen() {
        auto* screens = Tessory::Managers::ScreensManager::Instance();
        if (screens == nullptr || screens->_queuedScreensList.empty()) {
            return {};
        }
        return screens->_queuedScreensList.back()->gameObject().Name();
    }
    // Runs frames until p_done, tapping an interstitial's close button on the way; false after
    // p_seconds without it.
    template <typename Done>
    static bool Until(Done p_done, double p_seconds) {
        for (int i = 0; i < static_cast<int>(p_seconds / DT); ++i) {
            if (p_done()) {
                return true;
            }
            Tap(engine::HouseAdsFullScreenView::CLOSE_BUTTON_NAME);
            Frame();
        }
        return p_done();
    }

private:
    std::filesystem::path _data;
};

// Where --screenshots saves one frame of each moment, to see what was timed; empty: none.
std::filesystem::path s_screenshots;

// Where frames go: a memory target, every frame drawn, or a real window, where only a changed
// frame is drawn and presented.
struct Target {
    engine::UiRenderer* renderer = nullptr;
    engine::OffscreenTarget* offscreen = nullptr;
    engine::Window* window = nullptr;
};

// Frames of p_seconds, each update, draw and present timed on this thread's CPU clock; the
// frame at p_shotAt seconds goes to <screenshots>/p_shotName.
void Measure(Samples& p_samples, const Target& p_target, double p_seconds, double p_shotAt,
             const char* p_shotName) {
    std::uint64_t lastHash = 0;
    for (int i = 0; i < static_cast<int>(p_seconds / DT + 0.5); ++i) {
        const double start = ThreadCpuMicroseconds();
        engine::Engine::Frame(DT);
        const double updated = ThreadCpuMicroseconds();
        const engine::DrawList list = engine::DrawList::Build();
        const std::uint64_t hash = list.Hash();
        const bool changed = hash != lastHash;
        if (p_target.window == nullptr || changed) {
            p_target.renderer->Draw(list, WIDTH, HEIGHT);
        }
        const double drawn = ThreadCpuMicroseconds();
        if (p_target.window != nullptr && changed) {
            SDL_RenderPresent(p_target.window->Renderer());
        }
        const double presented = ThreadCpuMicroseconds();
        engine::WallClock::Advance(std::chrono::duration<double>(DT));
        p_samples.update.push_back(updated - start);
        p_samples.draw.push_back(drawn - updated);
        if (p_target.window != nullptr) {
            p_samples.present.push_back(presented - drawn);
        }
        p_samples.total.push_back(presented - start);
        p_samples.changed += changed ? 1 : 0;
        lastHash = hash;
        p_samples.mostItems = std::max(p_samples.mostItems, list.Items().size());
        if (p_target.offscreen != nullptr && !s_screenshots.empty() && i == static_cast<int>(p_shotAt / DT)) {
            std::string error;
            if (!p_target.offscreen->SavePng(s_screenshots / p_shotName, error)) {
                std::fprintf(stderr, "bench_screens: %s\n", error.c_str());
            }
        }
    }
}

void Fail(const std::string& p_message) {
    std::fprintf(stderr, "bench_screens: %s\n", p_message.c_str());
    std::exit(1);
}

void ResultRun(Samples& p_samples, const Target& p_target) {
    Game game(R"({"_wasTutorialShown":true,"_currentLevel":5,"_currentChapter":1,"_chapterProgress":4,)"
              R"("_coins":250,"_intelligence":400})");
    const auto dashboardShown = [] {
        return Game::TopScreen() == "DashboardScreen" &&
               engine::GameObject::FindActive("LevelButton") != nullptr;
    };
    if (!Game::Until(dashboardShown, 5)) {
        Fail("no dashboard with a level button");
    }
    Game::Seconds(1.5); // its entrance
    Game::Tap("LevelButton");
    if (!Game::Until(
            [] { return Game::TopScreen() == "GameScreen" && engine::GameObject::FindActive("KeyA"); }, 10)) {
        Fail("the game screen did not open");
    }
    const std::string word = Tessory::Data::DataManager::LevelsDatabase().GetLevelWord(5);
    Game::Seconds(1); // the board's entrance
    for (char letter : word) {
        if (!Game::Tap("Key" + std::string(1, letter))) {
            Fail("no key for " + std::string(1, letter));
        }
        Game::Frame();
    }
    if (!Game::Tap("SubmitButton")) {
        Fail("no submit button");
    }
    if (!Game::Until([] { return Game::TopScreen() == "ResultScreen"; }, 10)) {
        Fail("the result screen did not open after solving " + word);
    }
    Measure(p_samples, p_target, MEASURED_SECONDS, 4.0, "result.png");
}

// A wrong guess in the first row of a level: the frames from the submit until every box
// has turned (five boxes 0.2 s apart, each flip a little longer).
void FlipRun(Samples& p_samples, const Target& p_target) {
    Game game(R"({"_wasTutorialShown":true,"_currentLevel":5,"_currentChapter":1,"_chapterProgress":4,)"
              R"("_coins":250,"_intelligence":400})");
    if (!Game::Until([] { return engine::GameObject::FindActive("LevelButton") != nullptr; }, 5)) {
        Fail("no dashboard with a level button");
    }
    Game::Seconds(1.5);
    Game::Tap("LevelButton");
    if (!Game::Until(
            [] { return Game::TopScreen() == "GameScreen" && engine::GameObject::FindActive("KeyA"); }, 10)) {
        Fail("the game screen did not open");
    }
    Game::Seconds(1.5); // the board's entrance
    const std::string level = Tessory::Data::DataManager::LevelsDatabase().GetLevelWord(5);
    std::string guess;
    for (const char* candidate : {"CRANE", "MOIST", "PLUMB", "GHOST"}) {
        if (level != candidate) {
            guess = candidate;
            break;
        }
    }
    for (char letter : guess) {
        if (!Game::Tap("Key" + std::string(1, letter))) {
            Fail("no key for " + std::string(1, letter));
        }
        Game::Frame();
    }
    Game::Seconds(0.5);
    if (!Game::Tap("SubmitButton")) {
        Fail("no submit button for " + guess);
    }
    Measure(p_samples, p_target, 2.0, 0.5, "flip.png");
}

void DashboardRun(Samples& p_samples, const Target& p_target) {
    Game game(R"({"_wasTutorialShown":true,"_currentLevel":5,"_currentChapter":1,"_chapterProgress":4,)"
              R"("_coins":1250,"_intelligence":1462})");
    if (!Game::Until([] { return Game::TopScreen() == "DashboardScreen"; }, 5)) {
        Fail("the dashboard did not open");
    }
    Game::Seconds(3); // its entrance and the coins counter settle
    Measure(p_samples, p_target, MEASURED_SECONDS, 4.0, "dashboard.png");
}
} // namespace

int main(int argc, char** argv) {
    int runs = 3;
    bool window = false;
    bool sdlOnly = false;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--runs" && i + 1 < argc) {
            runs = std::max(1, std::atoi(argv[++i]));
        } else if (std::string(argv[i]) == "--screenshots" && i + 1 < argc) {
            s_screenshots = argv[++i];
        } else if (std::string(argv[i]) == "--window") {
            window = true;
        } else if (std::string(argv[i]) == "--sdl-only") {
            sdlOnly = true;
        } else {
            Fail("usage: bench_screens [--runs N] [--screenshots DIR] [--window] [--sdl-only]");
        }
    }
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    engine::Log::Init();
    const auto runAll = [runs, sdlOnly](const char* p_where, const Target& p_target) {
        if (sdlOnly) {
            p_target.renderer->UseSdlOnly();
        }
        Samples result;
        Samples flip;
        Samples dashboard;
        for (int i = 0; i < runs; ++i) {
            ResultRun(result, p_target);
            FlipRun(flip, p_target);
            DashboardRun(dashboard, p_target);
            s_screenshots.clear(); // the first run's frames are enough
        }
        std::printf("per-frame CPU time, %d runs, %dx%d software renderer, %s, %s\n", runs, WIDTH, HEIGHT,
                    p_where,
                    p_target.renderer->DrawsDirectly() ? "blends drawn directly" : "SDL draws everything");
        Report("result screen of a chapter's last level", result);
        Report("a row's flip animation", flip);
        Report("idle dashboard", dashboard);
    };
    {
        engine::OffscreenTarget offscreen(WIDTH, HEIGHT);
        if (!offscreen.Ok()) {
            Fail("cannot create the off-screen renderer");
        }
        engine::UiRenderer renderer(offscreen, engine::Paths::StreamingAssetsPath());
        runAll("off-screen, every frame drawn", Target{&renderer, &offscreen, nullptr});
    }
    if (window) {
        if (SDL_Init(SDL_INIT_VIDEO) != 0) {
            Fail(std::string("cannot start the display: ") + SDL_GetError());
        }
        std::string error;
        std::unique_ptr<engine::Window> real = engine::Window::Open(WIDTH, HEIGHT, error);
        if (!real) {
            Fail(error);
        }
        int w = 0;
        int h = 0;
        real->PixelSize(w, h);
        if (w != WIDTH || h != HEIGHT) {
            Fail("the window is " + std::to_string(w) + "x" + std::to_string(h));
        }
        engine::UiRenderer renderer(real->Renderer(), engine::Paths::StreamingAssetsPath());
        runAll("real window, changed frames drawn and presented", Target{&renderer, nullptr, real.get()});
        real.reset();
        SDL_Quit();
    }
    return 0;
}
