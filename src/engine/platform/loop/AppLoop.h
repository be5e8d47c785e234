#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/loop/PlatformEvents.h"
#include "platform/loop/Window.h"
#include "platform/scene/Clock.h"
#include "platform/scene/Letterbox.h"
#include "platform/scene/Tasks.h"

namespace engine {

class OffscreenTarget;
class UiRenderer;

// The application's frame loop, windowed or headless.
//
// Windowed: real clock, frames paced to the target frame rate, a frame that would draw
// what is already on screen is not drawn, and while nothing animates the loop sleeps in
// SDL_WaitEventTimeout until the next due task or event. Headless: no window, the manual
// clock stepped 1/60 s per frame, as fast as the machine goes; screenshots come from an
// off-screen software renderer.
class AppLoop {
public:
    struct Options {
        bool headless = false;
        std::filesystem::path assetsDir;
        KeyboardConvention keyboard;
        // Window size in points, or the headless screen in pixels.
        int width = 540;
        int height = 960;
    };

    // A task that checks a condition is looked at this often while the loop sleeps.
    static constexpr double POLL_INTERVAL = 0.1;
    // The first frame that draws something ends the start-up; a scene that draws nothing
    // ends it after this many frames.
    static constexpr int START_FRAMES_MAX = 10;
    static constexpr double HEADLESS_DELTA = 1.0 / 60.0;

    explicit AppLoop(Options p_options);
    ~AppLoop();
    AppLoop(const AppLoop&) = delete;
    AppLoop& operator=(const AppLoop&) = delete;

    // Opens the window and its renderer (windowed) and installs the engine's event and
    // draw hooks. Needs SDL's video subsystem when windowed.
    bool Open(std::string& p_error);

    // Runs frames until the first one that shows the first screen is on the display, then
    // calls afterFirstFrame: what is not needed for the first screen (sounds) loads there.
    // Until then no frame is drawn or presented, so the window never shows a scene that has
    // not woken up yet, and each of those frames counts one frame period of game time (no
    // fade starts on a sliver of a frame).
    void Start();
    std::function<void()> afterFirstFrame;
    // Whether the scene now shows what the first frame should show (the game: its first
    // screens have begun to fade in). Unset: any frame that draws something.
    std::function<bool()> firstFrameReady;
    // With FIVEFOLD_FIRST_FRAME_LOG set, each of the first FRAMES_LOGGED presented frames is
    // logged with this description of what it shows (the game names its open screens).
    std::function<std::string()> frameLabel;
    static constexpr int FRAMES_LOGGED = 30;

    void RunFrames(int p_count);
    // Headless: frames for that much game time. Windowed: that much real time.
    void RunFor(double p_seconds);
    // Runs frames until p_done says so (checked after each frame) or p_seconds have passed
    // (real time windowed, game time headless); false on the bound. A loop that sleeps
    // through the moment, with nothing to wake it, reaches the bound.
    bool RunUntil(const std::function<bool()>& p_done, double p_seconds);
    // That much real time at 60 frames a second, headless too: threads (network, ads) get
    // the time to answer that a headless run, faster than real time, never gives them.
    void RunRealTime(double p_seconds);
    // Frames until the quit, then true. In the browser the page owns the frame: the loop goes
    // to the browser's animation frames, which keep p_loop for the page's life, and this
    // returns false at once; the caller then returns without closing anything.
    static bool RunUntilQuit(std::unique_ptr<AppLoop>& p_loop);
    bool QuitRequested() const;

    // Moves the wall clock forward without running frames.
    void AdvanceWallClock(double p_seconds);
    bool Screenshot(const std::filesystem::path& p_file, std::string& p_error);
    // Where the canvas sits in the output (window pixels, or the headless screen).
    Letterbox OutputBox() const;

    // Delivers the pause if it was not yet, then destroys the scene and closes the window.
    void Close();

    // Until when the loop may sleep after a frame that ended at p_lastFrame (real seconds):
    // p_lastFrame itself when something animates or waits for the next frame, else the
    // earliest of the next due timed wait, the next poll of a waiting condition and p_until.
    static double SleepDeadline(bool p_busy, const Wake& p_wake, double p_lastFrame, double p_gameTime,
                                double p_until);
    // Everything that changes with time on its own: timed tasks and delayed calls, tweens
    // and their delays, live particles, and the deadlines components asked for (Wakeups).
    static Wake NextWake();
    // Still, as a script's "settle" waits for: no tween on its way (an endless loop is a
    // steady picture), no particle, no task that needs the next frame.
    static bool Settled();
    // The screen's safe area (Screen::safeArea) of an output of that size with those insets.
    static Rect SafeArea(const Letterbox& p_box, int p_width, int p_height, const Window::Insets& p_insets);

    PlatformEvents& Events() { return _events; }
    // nullptr when headless.
    Window* GetWindow() const { return _window.get(); }
    bool Headless() const { return _options.headless; }
    std::int64_t FramesRun() const { return _framesRun; }
    std::int64_t FramesDrawn() const { return _framesDrawn; }
    bool FirstFrameShown() const { return _firstShown; }

private:
    // One animation frame of the browser's loop (platform/browser): the frame, or nothing
    // when the desktop loop would still be asleep, then the background slices' task.
    void AnimationFrame();
    void RunFrame(); // the frame the desktop loop would run now, or none
    void Tick();
    void Draw();
    void Idle(double p_until);
    bool Busy() const;
    void OutputSize(int& p_width, int& p_height) const;
    void FollowOutputSize(int p_width, int p_height);
    void MarkFirstFrame();
    void ApplyScreenSleep();

    Options _options;
    PlatformEvents _events;
    std::unique_ptr<Window> _window;
    std::unique_ptr<UiRenderer> _renderer;
    std::unique_ptr<OffscreenTarget> _offscreen;
    std::unique_ptr<UiRenderer> _offscreenRenderer;
    RealClock _realClock;
    ManualClock _manualClock;

    double _lastFrame = 0;
    double _sleptOnPurpose = 0;
    std::int64_t _framesRun = 0;
    std::int64_t _framesDrawn = 0;
    std::uint64_t _lastHash = 0;
    bool _drew = false;
    bool _forceRedraw = true;
    bool _firstShown = false;
    bool _firstHookDone = false;
    int _neverSleepApplied = -1;
    bool _opened = false;
    // The desktop paces frames itself; the browser's animation frames are paced already.
    bool _paced = true;
    double _sleepUntil = 0;
    bool _closed = false;
    std::size_t _lastComponentCount = 0;
    bool _componentsChanged = false;
    int _outputWidth = 0;
    int _outputHeight = 0;
};

} // namespace engine
