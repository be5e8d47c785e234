/*
 * Pins down the order in which the engine calls components, applies destruction and scene loads,
 * and runs work posted to the main thread. A probe component adds its name and the call to a
 * shared trace, and the tests compare that string after single frames. Awake, Start and Update
 * each finish for all components before the next step begins, while destruction and scene changes
 * asked for inside a frame wait for its end. The remaining tests cover errors, name lookup and
 * wake-ups from another thread.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "platform/io/LogCapture.h"
#include "platform/io/MainThread.h"
#include "platform/loop/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/SceneManager.h"
#include "support/EngineTest.h"

using namespace engine;

namespace {
// Shared by the probes and cleared by the fixture before each test. Tests also clear it part-way,
// to leave out the calls made while setting up.
std::string g_trace;

class Probe : public Component {
public:
    Probe(std::string p_name, int p_order = 0) : _name(std::move(p_name)), _order(p_order) {}
    // Lower values run first, so a probe at -25 comes before those left at 0.
    int ExecutionOrder() const override { return _order; }

private:
    void Awake() override { g_trace += _name + ".Awake "; }
    void Start() override { g_trace += _name + ".Start "; }
    void Update() override { g_trace += _name + ".Update "; }
    void OnDestroy() override { g_trace += _name + ".OnDestroy "; }
    void OnApplicationPause(bool p) override { g_trace += _name + (p ? ".Pause " : ".Resume "); }
    std::string _name;
    int _order;
};

class LifecycleTest : public fivefold_test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        g_trace.clear();
    }
};
} // namespace

TEST_F(LifecycleTest, StepsRunInFrameOrderWithExecutionOrderFirst) {
    auto& a = GameObject::Create("A");
    a.AddComponent<Probe>("a");
    // Added second but expected first in all three steps, so the order value has to beat the order
    // of creation.
    a.AddComponent<Probe>("data", -25);
    GameObject::Create("B", &a).AddComponent<Probe>("b");
    // Adding a component calls nothing yet; waking waits for the next frame.
    EXPECT_EQ(g_trace, "");
    Frames(1);
    EXPECT_EQ(g_trace,
              "data.Awake a.Awake b.Awake data.Start a.Start b.Start data.Update a.Update b.Update ");
    g_trace.clear();
    Frames(1);
    EXPECT_EQ(g_trace, "data.Update a.Update b.Update ");
}

TEST_F(LifecycleTest, InactiveObjectWakesWhenSwitchedOnAndStartsNextFrame) {
    auto& screen = GameObject::Create("Screen");
    screen.SetActive(false);
    screen.AddComponent<Probe>("s");
    Frames(2);
    EXPECT_EQ(g_trace, "");
    screen.SetActive(true);
    // Awake runs inside SetActive, with no frame needed, while Start and the first Update wait for
    // the next frame.
    EXPECT_EQ(g_trace, "s.Awake ");
    Frames(1);
    EXPECT_EQ(g_trace, "s.Awake s.Start s.Update ");
    g_trace.clear();
    screen.SetActive(false);
    Frames(1);
    EXPECT_EQ(g_trace, "");
}

TEST_F(LifecycleTest, DestroyIsDeferredToFrameEndAndSkipsUnwokenComponents) {
    auto& a = GameObject::Create("A");
    a.AddComponent<Probe>("a");
    auto& sleeping = GameObject::Create("Sleeping");
    sleeping.SetActive(false);
    sleeping.AddComponent<Probe>("z");
    Frames(1);
    g_trace.clear();

    struct Killer : Component {
        GameObject* victim = nullptr;
        void Update() override {
            GameObject::Destroy(*victim);
            g_trace += "killed ";
        }
    };
    auto& k = GameObject::Create("K");
    // Created after A, so its Update follows a.Update in the same frame.
    k.AddComponent<Killer>().victim = &a;
    Frames(1); // Killer wakes and starts this frame, destroys in its Update
    // "killed" comes before a.OnDestroy: Destroy only marks the object, and the removal happens
    // once the updates are done.
    EXPECT_EQ(g_trace, "a.Update killed a.OnDestroy ");
    EXPECT_EQ(GameObject::FindActive("A"), nullptr);
    GameObject::Destroy(sleeping);
    EXPECT_EQ(g_trace, "a.Update killed a.OnDestroy ");
}

TEST_F(LifecycleTest, SceneLoadKeepsSurvivorsAndWakesTheNewSceneNextFrame) {
    SceneManager::Register("Start", [] {
        auto& manager = GameObject::Create("Manager");
        manager.AddComponent<Probe>("manager");
        // Without this the manager would go with its scene, and the lookups after the second load
        // would return null.
        GameObject::DontDestroyOnLoad(manager);
        GameObject::Create("Logo").AddComponent<Probe>("logo");
    });
    SceneManager::Register("Scene_Game", [] {
        GameObject::Create("Data").AddComponent<Probe>("data", -25);
        GameObject::Create("Board").AddComponent<Probe>("board");
    });
    SceneManager::LoadScene("Start");
    // Outside a frame the load is applied at once, so the name has already changed here.
    EXPECT_EQ(SceneManager::ActiveSceneName(), "Start");
    Frames(1);
    g_trace.clear();

    struct Loader : Component {
        void Update() override { SceneManager::LoadScene("Scene_Game"); }
    };
    // Requested inside a frame: applied at its end.
    GameObject::FindActive("Manager")->AddComponent<Loader>();
    Frames(1);
    EXPECT_EQ(SceneManager::ActiveSceneName(), "Scene_Game");
    // The manager's loader asks for the new scene before logo.Update runs, and logo still gets
    // that update; only then is it destroyed. The manager survives and has no OnDestroy.
    EXPECT_EQ(g_trace, "manager.Update logo.Update logo.OnDestroy ");
    g_trace.clear();
    // The loader travels with the surviving manager and would ask for the scene again in every
    // frame.
    GameObject::FindActive("Manager")->GetComponent<Loader>()->enabled = false;
    Frames(1);
    // The manager was already awake, so it only updates. Its place is after data, which has order
    // -25, and before board, which is newer.
    EXPECT_EQ(g_trace,
              "data.Awake board.Awake data.Start board.Start data.Update manager.Update board.Update ");
    EXPECT_NE(GameObject::FindActive("Manager"), nullptr);
    EXPECT_EQ(GameObject::FindActive("Logo"), nullptr);
}

TEST_F(LifecycleTest, ErrorInOneComponentDoesNotStopTheFrame) {
    struct Thrower : Component {
        void Update() override { throw std::runtime_error("boom"); }
    };
    // Created before the probe, so the throw comes first and p.Update shows that the engine caught
    // it and went on.
    GameObject::Create("T").AddComponent<Thrower>();
    GameObject::Create("P").AddComponent<Probe>("p");
    Frames(1);
    EXPECT_EQ(g_trace, "p.Awake p.Start p.Update ");
}

TEST_F(LifecycleTest, PauseReachesEveryAwakeComponent) {
    GameObject::Create("P").AddComponent<Probe>("p");
    auto& off = GameObject::Create("Off");
    off.SetActive(false);
    off.AddComponent<Probe>("off");
    Frames(1);
    g_trace.clear();
    // Delivered during the call, with no frame in between. The component on the inactive object
    // never woke, so it hears nothing.
    Engine::SendApplicationPause(true);
    Engine::SendApplicationPause(false);
    EXPECT_EQ(g_trace, "p.Pause p.Resume ");
}

TEST_F(LifecycleTest, MainThreadQueueDrainsAtFrameStartInPostingOrder) {
    std::string order;
    MainThread::Post([&] {
        order += "1";
        // Work posted from inside a drain waits for the next one. If it ran in the same drain,
        // work that posts itself again would never let the frame go on.
        MainThread::Post([&] { order += "3"; }); // next drain
    });
    MainThread::Post([&] { order += "2"; });
    Frames(1);
    EXPECT_EQ(order, "12");
    Frames(1);
    EXPECT_EQ(order, "123");
}

TEST_F(LifecycleTest, PostedWorkThatThrowsIsLoggedAndTheRestOfTheBatchRuns) {
    std::string order;
    engine::LogCapture log;
    MainThread::Post([&] {
        order += "1";
        throw std::runtime_error("disk full");
    });
    // An int is not a std::exception and has no message, so it needs a catch-all and gets the
    // second, general log text.
    MainThread::Post([] { throw 42; });
    // Posted last, so "2" in the result shows that both failures before it left the batch running.
    MainThread::Post([&] { order += "2"; });
    ASSERT_NO_THROW(Frames(1));
    EXPECT_EQ(order, "12");
    EXPECT_EQ(log.Texts(), (std::vector<std::string>{
                               "MainThread::Drain(): posted work failed: disk full",
                               "MainThread::Drain(): posted work failed with an unknown exception"}));
}

TEST_F(LifecycleTest, FindActiveMatchesNamesAndPathSuffixes) {
    auto& board = GameObject::Create("Board");
    auto& row = GameObject::Create("Row0", &board);
    GameObject::Create("Box1", &row);
    auto& hidden = GameObject::Create("Row1", &board);
    GameObject::Create("Box1", &hidden);
    hidden.SetActive(false);
    EXPECT_EQ(GameObject::FindActive("Row0/Box1")->Path(), "Board/Row0/Box1");
    // Two objects are called Box1, but the other one's parent is off, and that makes the child
    // inactive as well. The same rule gives null for "Row1/Box1" below.
    EXPECT_EQ(GameObject::FindActive("Box1")->Path(), "Board/Row0/Box1");
    EXPECT_EQ(GameObject::FindActive("Row1/Box1"), nullptr);
    EXPECT_EQ(GameObject::FindActive("Board/Row0/Box1")->Name(), "Box1");
    EXPECT_EQ(GameObject::FindActive(""), nullptr);
}

TEST_F(LifecycleTest, PostingFromAnotherThreadWakesTheLoop) {
    // Atomic because the hook runs on the posting thread, not on the test's.
    std::atomic<int> wakes{0};
    MainThread::SetWakeHook([&] { ++wakes; });
    std::thread poster([] { MainThread::Post([] {}); });
    // The join ensures that the post and its hook call are over before the hook is taken away and
    // the count is read.
    poster.join();
    MainThread::SetWakeHook(nullptr);
    MainThread::Post([] {});
    EXPECT_EQ(wakes.load(), 1);
    // With no hook the second post still joins the queue but wakes nobody: one wake, two pending,
    // since no frame has run to drain them.
    EXPECT_EQ(MainThread::PendingCount(), 2u);
}
