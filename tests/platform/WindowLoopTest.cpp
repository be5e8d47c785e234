/*
 * Runs the application loop with an SDL window and checks drawing, input, pause events and waking
 * from idle. The fixture opens the loop, builds a canvas with a counter label and a button, and
 * only then starts it. Tests push events into SDL's queue and let the loop take them in RunFrames,
 * or use RunFor where real time has to pass. Results are read from the label, the loop's counters
 * and a shared trace string.
 */
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "UiSceneHelpers.h"
#include "platform/loop/AppLoop.h"
#include "platform/loop/Window.h"
#include "platform/scene/Time.h"
#include "platform/sdk/HouseAdsFullScreenView.h"
#include "platform/sdk/HouseAdsWorker.h"
#include "platform/ui/Button.h"
#include "support/EngineTest.h"

using namespace engine;
using namespace ui_test;

namespace {
// Global so that the probe component can write to it without being handed a reference; SetUp
// empties it for each test.
std::string g_trace;

class PauseProbe : public Component {
    void OnApplicationPause(bool p_paused) override { g_trace += p_paused ? "pause " : "resume "; }
};

// The real window loop on SDL's dummy video driver: no display needed.
class WindowLoopTest : public fivefold_test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        g_trace.clear();
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        AppLoop::Options options;
        options.assetsDir = AssetsDir();
        loop = std::make_unique<AppLoop>(options);
        std::string error;
        ASSERT_TRUE(loop->Open(error)) << error;

        GameObject& canvas = MakeCanvas("Canvas");
        canvas.AddComponent<PauseProbe>();
        label = &MakeBox(canvas, "Label", {0, -500}, {800, 200}).AddComponent<Text>();
        label->text = "0";
        // Canvas x 340..740, y 1260..1460: window points x 170..370, y 230..330 at half scale.
        Image& image = MakeImage(canvas, "Button", {0, 400}, {400, 200}, Color::FromHex(0x3070C0));
        // The listener parses the label as a number, so a test that clicks must leave digits in
        // it.
        Button& button = image.gameObject().AddComponent<Button>();
        button.AddListener([this] { label->text = std::to_string(std::stoi(label->text) + 1); });
        // Comes after the scene is built because Start already shows the first frame.
        loop->Start();
    }
    void TearDown() override {
        // The loop goes first, while SDL's video subsystem and the engine it works with are still
        // up.
        loop.reset();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        EngineTest::TearDown();
    }

    // Taken by value because SDL_PushEvent needs a pointer and copies the event into its queue. It
    // returns 1 when queued, 0 when filtered out and a negative number on error. A failed
    // assertion leaves only this helper, not the calling test.
    static void Push(SDL_Event p_event) { ASSERT_EQ(SDL_PushEvent(&p_event), 1) << SDL_GetError(); }
    static void PushWindowEvent(SDL_WindowEventID p_id) {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.event = p_id;
        Push(event);
    }
    // A click needs both events at the same point, press before release. Coordinates are window
    // points from the top left.
    static void PushClick(int p_x, int p_y) {
        for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
            SDL_Event event{};
            event.type = type;
            event.button.button = SDL_BUTTON_LEFT;
            event.button.x = p_x;
            event.button.y = p_y;
            Push(event);
        }
    }

    std::unique_ptr<AppLoop> loop;
    Text* label = nullptr;
};
} // namespace

TEST_F(WindowLoopTest, OpensThePortraitWindow) {
    ASSERT_NE(loop->GetWindow(), nullptr);
    SDL_Window* window = loop->GetWindow()->Handle();
    EXPECT_STREQ(SDL_GetWindowTitle(window), "Fivefold");
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(window, &w, &h);
    EXPECT_EQ(w, 540);
    EXPECT_EQ(h, 960);
    EXPECT_NE(SDL_GetWindowFlags(window) & SDL_WINDOW_RESIZABLE, 0u);
    EXPECT_NE(SDL_GetWindowFlags(window) & SDL_WINDOW_ALLOW_HIGHDPI, 0u);
    EXPECT_TRUE(loop->FirstFrameShown());
}

TEST_F(WindowLoopTest, AnUnchangedFrameIsNotDrawnAgain) {
    const auto drawn = loop->FramesDrawn();
    // This one drawing comes from Start; no frame has been run by the test yet.
    EXPECT_EQ(drawn, 1);
    loop->RunFrames(3);
    EXPECT_EQ(loop->FramesDrawn(), drawn);

    label->text = "changed";
    // Two frames but one drawing: the first shows the new text and the second finds nothing
    // changed.
    loop->RunFrames(2);
    EXPECT_EQ(loop->FramesDrawn(), drawn + 1);

    PushWindowEvent(SDL_WINDOWEVENT_EXPOSED);
    loop->RunFrames(2);
    EXPECT_EQ(loop->FramesDrawn(), drawn + 2) << "an exposed window is painted again";
}

TEST_F(WindowLoopTest, MouseClicksMapFromTheWindowToTheCanvas) {
    // Window y runs down and canvas y runs up, at half scale: 250 becomes 1920 - 500 = 1420,
    // inside the button's 1260 to 1460.
    PushClick(200, 250); // on the button
    PushClick(200, 710); // mirrored top to bottom: nothing there
    PushClick(20, 20);   // the background
    loop->RunFrames(1);
    // The three clicks are handled in one frame, and exactly one of them may count.
    EXPECT_EQ(label->text, "1");
}

TEST_F(WindowLoopTest, MinimiseRestoreAndCloseDeliverPauseAndResume) {
    PushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
    loop->RunFrames(1);
    PushWindowEvent(SDL_WINDOWEVENT_RESTORED);
    loop->RunFrames(1);
    EXPECT_EQ(g_trace, "pause resume ");
    EXPECT_FALSE(loop->QuitRequested());

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    Push(quit);
    // Several frames are requested after the quit event, yet the trace gains a single pause.
    loop->RunFrames(5);
    EXPECT_EQ(g_trace, "pause resume pause ");
    EXPECT_TRUE(loop->QuitRequested());
}

// Nothing animates and no task waits: the loop sleeps, and must still wake on its own for
// what changes with the clock alone (a real clock here, moved by no input).
TEST_F(WindowLoopTest, AnIdleLoopWakesForTheAdViewsOwnDeadlines) {
    const auto owner = std::make_shared<int>(0);
    HouseAdsFullScreenView::Options interstitial;
    interstitial.closeButtonSeconds = 1.0;
    interstitial.owner = owner;
    loop->RunFrames(1);
    GameObject& closeButton = *HouseAdsFullScreenView::Create(interstitial)
                                   .gameObject()
                                   .Child(HouseAdsFullScreenView::CLOSE_BUTTON_NAME);
    // Well before the one-second mark, so the button must still be hidden. The next wait brings
    // the total to 2 s, leaving a wide margin for a slow machine.
    loop->RunFor(0.3);
    EXPECT_FALSE(closeButton.ActiveSelf());
    const auto frames = loop->FramesRun();
    loop->RunFor(1.7);
    EXPECT_TRUE(closeButton.ActiveSelf()) << "the close button appears after its second";
    // A loop running at 60 frames a second would need about 100 frames for these 1.7 s.
    EXPECT_LT(loop->FramesRun() - frames, 40) << "the loop slept in between";

    bool earned = false;
    HouseAdsFullScreenView::Options rewarded;
    rewarded.rewarded = true;
    rewarded.rewardedSeconds = 3.0;
    rewarded.owner = owner;
    rewarded.onRewardEarned = [&earned] { earned = true; };
    loop->RunFrames(1); // the clock catches up with the sleep, as before any shown ad
    const Text& countdown = *HouseAdsFullScreenView::Create(rewarded)
                                 .gameObject()
                                 .Child("Card")
                                 ->Child("Countdown")
                                 ->GetComponent<Text>();
    // The countdown rounds up: 2.9 s left reads as 3, and about 1.5 s left reads as 2. After 3.5 s
    // in total the reward has been granted.
    loop->RunFor(0.1);
    EXPECT_EQ(countdown.text, "Reward in 3");
    loop->RunFor(1.4);
    EXPECT_EQ(countdown.text, "Reward in 2");
    loop->RunFor(2.0);
    EXPECT_EQ(countdown.text, "Reward granted");
    EXPECT_TRUE(earned);
}

namespace {
// Reads a flag that another thread raises, as the ad manager's per-frame step does.
class FlagReader : public Component {
public:
    // Atomic because it is set from another thread. The time below needs no such care: the loop's
    // thread alone writes it, and the test reads it on that thread.
    std::atomic<bool> flag{false};
    // Negative means not seen yet, which also makes Update keep the first sighting only.
    double seenAt = -1;

private:
    void Update() override {
        if (seenAt < 0 && flag.load()) {
            seenAt = Time::time();
        }
    }
};
} // namespace

TEST_F(WindowLoopTest, AFlagRaisedOnTheAdSdkThreadWakesTheSleepingLoop) {
    auto& reader = GameObject::Create("Reader").AddComponent<FlagReader>();
    loop->RunFrames(2);
    HouseAdsWorker worker(false);
    const double start = Time::time();
    // Raises the flag while the loop is inside RunFor. The thread uses locals by reference, so it
    // is joined before they go out of scope.
    std::thread later([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        worker.Post([&reader] { reader.flag = true; });
    });
    loop->RunFor(2.5);
    // Has to precede the assertion: returning from the test with a joinable std::thread would end
    // the process.
    later.join();
    ASSERT_GE(reader.seenAt, 0) << "the flag was never seen";
    // The flag goes up after about 0.2 s. The limit allows for delays but stays well under the 2.5
    // s run, so a loop that slept through to the end would fail.
    EXPECT_LT(reader.seenAt - start, 1.5);
}
