#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstring>
#include <fstream>
#include <locale>
#include <sstream>
#include <string>

#include "app/Application.h"
#include "app/GameManager.h"
#include "app/Scenes.h"
#include "platform/io/Paths.h"
#include "platform/loop/AppLoop.h"
#include "platform/loop/Engine.h"
#include "platform/loop/Window.h"
#include "platform/render/DrawList.h"
#include "platform/render/OffscreenTarget.h"
#include "platform/render/UiRenderer.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/SceneManager.h"
#include "platform/scene/World.h"
#include "platform/ui/CanvasGroup.h"
#include "screens/ScreenBase.h"
#include "screens/ScreensManager.h"
#include "support/EngineTest.h"
#include "support/ScratchFolder.h"

using namespace engine;
using Tessory::Managers::GameManager;
using Tessory::Managers::ScreensManager;

namespace {

std::string g_trace;

// Records its steps, and whether the screen manager had woken by then ("+") or not ("-").
class Probe : public Component {
public:
    Probe(std::string p_name, int p_order) : _name(std::move(p_name)), _order(p_order) {}
    int ExecutionOrder() const override { return _order; }

private:
    void Awake() override { Record("Awake"); }
    void Start() override { Record("Start"); }
    void Record(const char* p_step) {
        g_trace += _name + "." + p_step + (ScreensManager::Instance() != nullptr ? "+ " : "- ");
    }
    std::string _name;
    int _order;
};

// Notes, every frame, the scene and frame rate it finds.
class SceneWatcher : public Component {
private:
    void Update() override {
        g_trace += SceneManager::ActiveSceneName() + "@" + std::to_string(Engine::targetFrameRate) + " ";
    }
};

std::string RootNames() {
    std::string names;
    for (const auto& root : World::Get().Roots()) {
        if (!root->IsDestroyed()) {
            names += (names.empty() ? "" : ",") + root->Name();
        }
    }
    return names;
}

class StartUpTest : public fivefold_test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        g_trace.clear();
        SceneManager::UnregisterAll();
        RegisterScenes();
    }
    void TearDown() override {
        EngineTest::TearDown();
        SceneManager::UnregisterAll();
        std::locale::global(std::locale::classic());
    }
    // The play scene loads and saves; never in the user's own data folder.
    fivefold_test::ScratchFolder data{true};
};

TEST_F(StartUpTest, GameManagerLoadsThePlaySceneOnItsFirstFrameAndAloneSurvivesIt) {
    Engine::targetFrameRate = 30;
    Engine::neverSleep = false;
    SceneManager::LoadScene(START_SCENE);
    EXPECT_EQ(SceneManager::ActiveSceneName(), START_SCENE);
    EXPECT_EQ(RootNames(), "GameManager");
    // Anything else the start scene might hold is left behind.
    const std::weak_ptr<bool> leftover = GameObject::Create("StartSceneObject").LifeToken();

    Frames(1);

    ASSERT_NE(GameManager::Instance(), nullptr);
    GameManager* manager = GameManager::Instance();
    EXPECT_EQ(&manager->gameObject(), GameObject::FindActive("GameManager"));
    EXPECT_TRUE(manager->gameObject().SurvivesSceneLoad());
    EXPECT_EQ(Engine::targetFrameRate, 60);
    EXPECT_TRUE(Engine::neverSleep);
    // The load waits for the end of the frame in which it was asked for.
    EXPECT_TRUE(leftover.expired());
    EXPECT_EQ(SceneManager::ActiveSceneName(), GAME_SCENE);
    EXPECT_EQ(RootNames(), "GameManager,Managers,Screens");
    EXPECT_EQ(ScreensManager::Instance(), nullptr);

    Frames(1);
    ASSERT_NE(ScreensManager::Instance(), nullptr);
    EXPECT_EQ(ScreensManager::Instance()->gameObject().Path(), "Managers/ScreensManager");
    EXPECT_EQ(GameObject::FindActive("Managers/DebugManager"), nullptr)
        << "debug keys are asked for, not built in";

    ScreensManager* screens = ScreensManager::Instance();
    Seconds(2);
    EXPECT_EQ(ScreensManager::Instance(), screens); // the play scene is loaded once
    EXPECT_EQ(GameManager::Instance(), manager);
    EXPECT_EQ(SceneManager::ActiveSceneName(), GAME_SCENE);
}

TEST_F(StartUpTest, StartSceneSeesTheFrameRateSetBeforeThePlaySceneReplacesIt) {
    Engine::targetFrameRate = 30;
    SceneManager::Register(START_SCENE, [] {
        BuildStartScene();
        GameObject::Create("Watcher").AddComponent<SceneWatcher>();
    });
    SceneManager::LoadScene(START_SCENE);
    Frames(1);
    // Its per-frame step ran after the game manager's first-frame step, before the load.
    EXPECT_EQ(g_trace, std::string(START_SCENE) + "@60 ");
    EXPECT_EQ(GameObject::FindActive("Watcher"), nullptr);
}

TEST_F(StartUpTest, ComponentOfOrderMinus25WakesAndStartsFirstInThePlayScene) {
    SceneManager::Register(GAME_SCENE, [] {
        BuildGameScene();
        // Built last on purpose: execution order wins over creation order.
        GameObject::Create("DataManager").AddComponent<Probe>("Data", -25);
        GameObject::Create("Late").AddComponent<Probe>("Late", 0);
    });
    SceneManager::LoadScene(START_SCENE);
    Frames(1);
    EXPECT_EQ(g_trace, "");
    Frames(1);
    EXPECT_EQ(g_trace, "Data.Awake- Late.Awake+ Data.Start+ Late.Start+ ");
}

TEST_F(StartUpTest, GameManagerSetsTheInvariantFormattingCulture) {
    // A region that writes 1.234,5.
    struct CommaDecimal : std::numpunct<char> {
        char do_decimal_point() const override { return ','; }
        char do_thousands_sep() const override { return '.'; }
        std::string do_grouping() const override { return "\3"; }
    };
    std::locale::global(std::locale(std::locale::classic(), new CommaDecimal));
    std::setlocale(LC_ALL, "C.UTF-8");
    {
        std::ostringstream before;
        before << 1234.5;
        ASSERT_EQ(before.str(), "1.234,5");
    }

    SceneManager::LoadScene(START_SCENE);
    Frames(1);

    std::ostringstream after;
    after << 1234.5 << ' ' << 1000000;
    EXPECT_EQ(after.str(), "1234.5 1000000");
    EXPECT_EQ(std::locale().name(), "C");
    EXPECT_STREQ(std::setlocale(LC_ALL, nullptr), "C");
}

// The real window loop on SDL's dummy video driver, started as the game starts it.
class FirstFrameTest : public StartUpTest {
protected:
    void SetUp() override {
        StartUpTest::SetUp();
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    }
    void TearDown() override {
        if (loop) {
            loop->Close();
            loop.reset();
        }
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        StartUpTest::TearDown();
    }

    // Starts the game and checks that the one frame presented so far shows p_screens, each
    // at the first step of its fade-in, and is exactly what the scene now draws.
    void ExpectFirstFrameShows(const std::string& p_screens) {
        AppLoop::Options options;
        options.assetsDir = Paths::StreamingAssetsPath();
        loop = std::make_unique<AppLoop>(options);
        std::string error;
        ASSERT_TRUE(loop->Open(error)) << error;
        loop->firstFrameReady = Application::FirstScreensShown;
        SceneManager::LoadScene(START_SCENE);
        loop->Start();

        ASSERT_TRUE(loop->FirstFrameShown());
        // Neither the start scene nor the play scene before it woke reached the window.
        EXPECT_EQ(loop->FramesDrawn(), 1);
        ASSERT_NE(ScreensManager::Instance(), nullptr);
        std::string shown;
        for (const Tessory::Managers::ScreenBase* screen : ScreensManager::Instance()->_queuedScreensList) {
            shown += (shown.empty() ? "" : "+") + screen->gameObject().Name();
            EXPECT_TRUE(screen->IsScreenOpen()) << screen->gameObject().Name();
            // One 60 Hz frame into the 0.4 s OutQuad fade: 1 - (1 - 1/24)^2.
            const auto* group = screen->gameObject().GetComponent<CanvasGroup>();
            ASSERT_NE(group, nullptr);
            EXPECT_NEAR(group->alpha, 1 - (23.0 / 24) * (23.0 / 24), 1e-3) << screen->gameObject().Name();
        }
        EXPECT_EQ(shown, p_screens);

        // What the window holds is what the scene draws now: no earlier frame is left there.
        SDL_Surface* presented = SDL_GetWindowSurface(loop->GetWindow()->Handle());
        ASSERT_NE(presented, nullptr) << SDL_GetError();
        OffscreenTarget expected(presented->w, presented->h);
        ASSERT_TRUE(expected.Ok());
        UiRenderer renderer(expected, Paths::StreamingAssetsPath());
        const DrawList list = DrawList::Build();
        ASSERT_FALSE(list.Empty());
        renderer.Draw(list, presented->w, presented->h);
        ASSERT_EQ(SDL_LockSurface(presented), 0);
        int differing = 0;
        for (int y = 0; y < presented->h; y += 7) {
            for (int x = 0; x < presented->w; x += 7) {
                Uint8 r = 0;
                Uint8 g = 0;
                Uint8 b = 0;
                const auto* row = static_cast<const Uint8*>(presented->pixels) + y * presented->pitch;
                Uint32 pixel = 0;
                std::memcpy(&pixel, row + x * presented->format->BytesPerPixel, sizeof pixel);
                SDL_GetRGB(pixel, presented->format, &r, &g, &b);
                const Color want = expected.Pixel(x, y);
                const auto channel = [](float p_value) {
                    return static_cast<int>(std::lround(p_value * 255));
                };
                if (std::abs(channel(want.r) - r) > 1 || std::abs(channel(want.g) - g) > 1 ||
                    std::abs(channel(want.b) - b) > 1) {
                    ++differing;
                }
            }
        }
        SDL_UnlockSurface(presented);
        EXPECT_EQ(differing, 0);
    }

    std::unique_ptr<AppLoop> loop;
};

TEST_F(FirstFrameTest, FirstStartPresentsTheTutorialOverTheGameScreenAsItsFirstFrame) {
    ExpectFirstFrameShows("GameScreen+TutorialScreen");
}

TEST_F(FirstFrameTest, LaterStartPresentsTheDashboardAsItsFirstFrame) {
    std::filesystem::create_directories(data / "Data");
    std::ofstream(data / "Data" / "GameplayData.qdat.dev")
        << R"({"_wasTutorialShown":true,"_currentLevel":3,"_currentChapter":1,"_chapterProgress":2})";
    ExpectFirstFrameShows("DashboardScreen");
}

} // namespace
