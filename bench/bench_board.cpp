// The evaluation of one guess, and whole levels played through the board headless.
//   BM_EvaluateGuess        the three passes over one guess, fresh counters each time
//   BM_CompareGuess         baseline: the plain string comparison that decides a win
//   BM_PlayLevel            five guesses typed key by key and submitted, to the result
//                           screen; frames/s is the speed of the simulation
//   BM_IdlePlaySceneFrame   baseline: a frame of the same scene with nobody playing
// The play scene is built without audio; its files go to a fresh temporary folder.

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "assets/DataManager.h"
#include "assets/DataManagerBuilder.h"
#include "core/GuessEvaluation.h"
#include "core/LevelsDatabaseSO.h"
#include "platform/io/Paths.h"
#include "platform/loop/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/EventSystem.h"
#include "screens/BoardManager.h"
#include "screens/GameScreen.h"
#include "screens/GameScreenBuilder.h"
#include "screens/ScreenBase.h"
#include "screens/ScreenBuilder.h"
#include "screens/ScreensManager.h"

namespace {

using namespace Tessory::Managers;
using engine::GameObject;

constexpr double DT = 1.0 / 60.0;

struct GuessPair {
    const char* level;
    const char* guess;
};
constexpr std::array<GuessPair, 8> PAIRS = {{{"CRANE", "EERIE"},
                                             {"ABIDE", "SPEED"},
                                             {"STEAL", "TESTS"},
                                             {"LEVEL", "EERIE"},
                                             {"ALLOY", "LLAMA"},
                                             {"ABBEY", "BABES"},
                                             {"CRANE", "CRANE"},
                                             {"CRANE", "FLUSH"}}};

void BM_EvaluateGuess(benchmark::State& p_state) {
    std::size_t i = 0;
    for (auto _ : p_state) {
        const GuessPair& pair = PAIRS[i++ % PAIRS.size()];
        benchmark::DoNotOptimize(GuessEvaluation::Evaluate(pair.level, pair.guess));
    }
    p_state.SetItemsProcessed(p_state.iterations());
}
BENCHMARK(BM_EvaluateGuess);

void BM_CompareGuess(benchmark::State& p_state) {
    std::vector<std::string> levels;
    std::vector<std::string> guesses;
    for (const GuessPair& pair : PAIRS) {
        levels.emplace_back(pair.level);
        guesses.emplace_back(pair.guess);
    }
    std::size_t i = 0;
    for (auto _ : p_state) {
        const std::size_t k = i++ % PAIRS.size();
        benchmark::DoNotOptimize(levels[k] == guesses[k]);
    }
    p_state.SetItemsProcessed(p_state.iterations());
}
BENCHMARK(BM_CompareGuess);

// The play scene's parts the board needs: the data manager, the screen manager, a game
// screen holding the play area and a result screen.
class PlayScene {
public:
    PlayScene() {
        std::string pattern = (std::filesystem::temp_directory_path() / "fivefold-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) {
            _folder = pattern;
            engine::Paths::SetPersistentDataPath(_folder);
        }
        engine::Engine::Reset();
        GameObject& managers = GameObject::Create("Managers");
        Tessory::Data::BuildDataManager(managers);
        auto& screens = GameObject::Create("ScreensManager", &managers).AddComponent<ScreensManager>();
        // The game screen as the play scene builds it; a bare result screen to finish on.
        GameObject& root = GameObject::Create("Screens");
        root.Rect().Stretch();
        GameScreen& game = BuildGameScreen(root);
        screens.Register(game);
        board = game.boardManager;
        ScreenLayout layout;
        layout.name = E_ScreenName::Result;
        layout.type = E_ScreenType::Full;
        layout.sortOrder = 20;
        screens.resultScreen = &ScreenBuilder::Create<ScreenBase>("ResultScreen", layout);
        Frame(1);
        Tessory::Data::DataManager::LevelsDatabase().levelsList = {"CRANE"};
    }
    ~PlayScene() {
        engine::Engine::Reset();
        engine::Paths::Reset();
        std::error_code ec;
        std::filesystem::remove_all(_folder, ec);
    }
    PlayScene(const PlayScene&) = delete;
    PlayScene& operator=(const PlayScene&) = delete;

    long long Frame(int p_count) {
        for (int i = 0; i < p_count; ++i) {
            engine::Engine::Frame(DT);
        }
        frames += p_count;
        return frames;
    }

    static void Tap(const std::string& p_name) {
        if (GameObject* object = GameObject::FindActive(p_name)) {
            engine::EventSystem::Tap(*object);
        }
    }

    // One level from the opening of the game screen to the closing of the result screen.
    bool PlayLevel() {
        ScreensManager& screens = *ScreensManager::Instance();
        screens.ShowScreen(E_ScreenName::Game); // the screen starts the level, as in the game
        Frame(30);
        for (const char* guess : {"STARE", "SLATE", "TRACE", "CRATE", "CRANE"}) {
            for (const char* c = guess; *c != '\0'; ++c) {
                Tap("Key" + std::string(1, *c));
                Frame(1);
            }
            Tap("SubmitButton");
            Frame(61);
        }
        Frame(61);
        const bool won = screens.IsScreenAtQueue(E_ScreenName::Result);
        screens.CloseCurrentScreen();
        Frame(30);
        return won;
    }

    BoardManager* board = nullptr;
    long long frames = 0;

private:
    std::filesystem::path _folder;
};

void BM_PlayLevel(benchmark::State& p_state) {
    PlayScene scene;
    long long levels = 0;
    for (auto _ : p_state) {
        if (!scene.PlayLevel()) {
            p_state.SkipWithError("the level was not won");
            break;
        }
        ++levels;
    }
    p_state.counters["frames/s"] =
        benchmark::Counter(static_cast<double>(scene.frames), benchmark::Counter::kIsRate);
    p_state.counters["frames/level"] =
        static_cast<double>(scene.frames) / static_cast<double>(std::max(1LL, levels));
    p_state.SetItemsProcessed(levels);
}
BENCHMARK(BM_PlayLevel)->Unit(benchmark::kMillisecond);

void BM_IdlePlaySceneFrame(benchmark::State& p_state) {
    PlayScene scene;
    ScreensManager::Instance()->ShowScreen(E_ScreenName::Game);
    scene.Frame(30);
    scene.frames = 0;
    for (auto _ : p_state) {
        scene.Frame(1);
    }
    p_state.counters["frames/s"] =
        benchmark::Counter(static_cast<double>(scene.frames), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_IdlePlaySceneFrame);

} // namespace

BENCHMARK_MAIN();
