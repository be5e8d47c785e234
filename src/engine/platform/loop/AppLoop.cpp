/*
 * Drives the application's frames and decides how long the thread may sleep between them. Open
 * installs two hooks that Engine::Frame calls back during a tick, one to pump events and one to
 * draw, so drawing happens inside the tick and leaves flags such as _drew and _firstShown for
 * pacing and idling to read. When windowed, the next delta, the pacing and the sleep deadline are
 * measured from _lastFrame. The expected order is Open, Start, the run functions, then Close,
 * which removes the hooks before it destroys the window and renderers.
 */
#include "platform/loop/AppLoop.h"

#include <SDL2/SDL.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <thread>

#include "platform/io/MainThread.h"
#include "platform/io/WallClock.h"
#include "platform/io/WorkQueue.h"
#include "platform/loop/Engine.h"
#include "platform/loop/SignalFlags.h"
#include "platform/loop/Window.h"
#include "platform/net/TrustStore.h"
#include "platform/render/DrawList.h"
#include "platform/render/OffscreenTarget.h"
#include "platform/render/UiRenderer.h"
#include "platform/scene/Time.h"
#include "platform/scene/Tween.h"
#include "platform/scene/Wakeups.h"
#include "platform/scene/World.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/ParticleSystem.h"
#include "platform/ui/Screen.h"

namespace engine {
namespace {
// Uses the system clock, not a steady one, so that the stamp can be compared with one taken by
// another process.
long long UnixNanoseconds() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count());
}

// Shared libraries in this process's address space, each file counted once.
int MappedLibraries() {
    std::FILE* maps = std::fopen("/proc/self/maps", "r");
    // Without a readable /proc (it is a Linux facility) the count is -1, and the log line carries
    // that.
    if (maps == nullptr) {
        return -1;
    }
    std::set<std::string> files;
    char line[4096];
    while (std::fgets(line, sizeof line, maps) != nullptr) {
        // A library usually has several mappings, one line each, and the set folds them into one.
        // Searching for ".so" anywhere in the path also finds versioned names such as libc.so.6.
        const char* path = std::strchr(line, '/');
        if (path != nullptr && std::strstr(path, ".so") != nullptr) {
            std::string file(path);
            // fgets keeps the newline, which would otherwise end up in the stored name.
            file.erase(file.find_last_not_of('\n') + 1);
            files.insert(file);
        }
    }
    std::fclose(maps);
    return static_cast<int>(files.size());
}

// The start-up benchmark asks when each of the first frames reached the display and what it
// showed, so that it can stamp the first one that shows the intended screen.
void LogPresentedFrame(long long p_presentedAt, const std::string& p_label) {
    std::fprintf(stderr, "frame-presented %lld %s libs=%d\n", p_presentedAt, p_label.c_str(),
                 MappedLibraries());
    std::fflush(stderr);
}

bool FrameLogWanted() {
    // The environment is read once, at the first call; setting the variable later has no effect.
    // Being set is enough, whatever its value.
    static const bool wanted = std::getenv("FIVEFOLD_FIRST_FRAME_LOG") != nullptr;
    return wanted;
}

double FramePeriod() {
    // A target of zero or less falls back to 60, which also keeps the division below from dividing
    // by zero.
    const int rate = Engine::targetFrameRate > 0 ? Engine::targetFrameRate : 60;
    return 1.0 / static_cast<double>(rate);
}
} // namespace

// _options is declared before _events, so it already holds the moved-in options when
// _options.keyboard is read. Swapping the two declarations would break this.
AppLoop::AppLoop(Options p_options) : _options(std::move(p_options)), _events(_options.keyboard) {}

AppLoop::~AppLoop() {
    Close();
}

bool AppLoop::Open(std::string& p_error) {
    if (_options.headless) {
        WallClock::SetManual(std::chrono::system_clock::now());
    } else {
        // A failure here returns before _opened is set, so a later Close does nothing.
        _window = Window::Open(_options.width, _options.height, p_error);
        if (!_window) {
            return false;
        }
        // Held through start-up: Start releases it once its frames have run, and Close does so too
        // in case Start was never called.
        TrustStore::Hold();
        // Nothing hovers in this game: pointer motion would only wake the loop.
        SDL_EventState(SDL_MOUSEMOTION, SDL_IGNORE);
        SDL_EventState(SDL_FINGERMOTION, SDL_IGNORE);
        _renderer = _window->Frame() != nullptr
                        ? std::make_unique<UiRenderer>(*_window->Frame(), _options.assetsDir)
                        : std::make_unique<UiRenderer>(_window->Renderer(), _options.assetsDir);
        _events.SetWindow(_window.get());
        // Network and ad threads post work; an event ends the idle wait at once.
        static const Uint32 wakeEvent = SDL_RegisterEvents(1);
        MainThread::SetWakeHook([] {
            SDL_Event event{};
            event.type = wakeEvent;
            SDL_PushEvent(&event);
        });
    }
    int w = 0;
    int h = 0;
    OutputSize(w, h);
    // Fits the canvas before the first frame. The stored size starts at 0 by 0, so a real output
    // size counts as a change.
    FollowOutputSize(w, h);
    // Both hooks capture this, so they must not outlive the loop; Close clears them.
    Engine::pumpEvents = [this] { _events.Pump(); };
    Engine::draw = [this] { Draw(); };
    _opened = true;
    _lastComponentCount = World::Get().ComponentCount();
    return true;
}

void AppLoop::OutputSize(int& p_width, int& p_height) const {
    if (_window) {
        _window->PixelSize(p_width, p_height);
    } else {
        p_width = _options.width;
        p_height = _options.height;
    }
}

void AppLoop::FollowOutputSize(int p_width, int p_height) {
    if (p_width == _outputWidth && p_height == _outputHeight) {
        return;
    }
    _outputWidth = p_width;
    _outputHeight = p_height;
    const Letterbox box = CanvasScaler::FollowOutput(p_width, p_height);
    // Without insets the whole screen is safe, as FollowOutput left it.
    if (const Window::Insets insets = _window ? _window->SafeAreaInsets() : Window::Insets{};
        insets.top > 0 || insets.right > 0 || insets.bottom > 0 || insets.left > 0) {
        Screen::safeArea = SafeArea(box, p_width, p_height, insets);
    }
    _forceRedraw = true;
}

Letterbox AppLoop::OutputBox() const {
    int w = 0;
    int h = 0;
    OutputSize(w, h);
    return Letterbox::Fit(w, h, RectTransform::s_rootRect.Size());
}

bool AppLoop::QuitRequested() const {
    return Engine::QuitRequested();
}

void AppLoop::MarkFirstFrame() {
    _firstShown = true;
}

void AppLoop::Draw() {
    // While the game says it is not ready, nothing is drawn and _firstShown stays false, which
    // keeps Start ticking.
    if (!_firstShown && firstFrameReady && !firstFrameReady()) {
        return;
    }
    if (!_window) {
        // Headless frames draw nothing; screenshots draw on request.
        if (!_firstShown && (firstFrameReady || !DrawList::Build().Empty())) {
            _firstShown = true;
        }
        return;
    }
    // Stays false on the early returns below, so a frame that presented nothing does not by itself
    // keep Busy true.
    _drew = false;
    // Asked before the hidden check, so that a loss reported while the window is hidden is still
    // handled and remembered in _forceRedraw.
    if (_events.TakeTexturesLost()) {
        _renderer->ForgetTextures();
        _forceRedraw = true;
    }
    if (_events.TakeRedraw()) {
        _forceRedraw = true;
    }
    if (_window->IsHidden()) {
        _forceRedraw = true; // whatever was on screen is gone when it comes back
        return;
    }
    int w = 0;
    int h = 0;
    OutputSize(w, h);
    FollowOutputSize(w, h);
    // The renderer is bound to a particular frame, so it is rebuilt when FitFrame returns true.
    // The dereference relies on that happening only for a window that has a frame.
    if (_window->FitFrame(w, h)) {
        _renderer = std::make_unique<UiRenderer>(*_window->Frame(), _options.assetsDir);
        _forceRedraw = true;
    }
    const DrawList list = DrawList::Build();
    const std::uint64_t hash = list.Hash();
    if (!_forceRedraw && hash == _lastHash) {
        return;
    }
    _renderer->Draw(list, w, h);
    _window->Present();
    if (FrameLogWanted() && _framesDrawn < FRAMES_LOGGED) {
        LogPresentedFrame(UnixNanoseconds(),
                          frameLabel ? frameLabel() : std::string(list.Empty() ? "empty" : "content"));
    }
    _lastHash = hash;
    _forceRedraw = false;
    _drew = true;
    ++_framesDrawn;
    // Without firstFrameReady an empty list does not end the start-up, even though it was
    // presented. Further empty lists hash the same and return early, so Start then runs to its
    // frame limit.
    if (!_firstShown && (firstFrameReady || !list.Empty())) {
        MarkFirstFrame();
    }
}

void AppLoop::Tick() {
    if (_options.headless) {
        _manualClock.Step(HEADLESS_DELTA);
        WallClock::Advance(std::chrono::duration<double>(HEADLESS_DELTA));
        Engine::Frame(HEADLESS_DELTA);
    } else {
        double now = _realClock.Now();
        // Paced: never two frames within one period (events wait for the next frame).
        if (_paced && _framesRun > 0 && _firstShown) {
            // With a 60 Hz target, a last frame at 1.000 s and now at 1.010 s, the next is due at
            // 1.0167 s. The remaining 6.67 ms are floored to a delay of 6 ms, so rounding does not
            // make the frame late.
            const double next = _lastFrame + FramePeriod();
            if (now < next) {
                SDL_Delay(static_cast<Uint32>(std::floor((next - now) * 1000.0)));
                now = std::max(_realClock.Now(), now);
            }
        }
        // Until the first frame is shown _lastFrame is no use as a base: it starts at 0, and the
        // first difference could be huge.
        const double dt = _firstShown ? now - _lastFrame : FramePeriod();
        if (WallClock::IsManual()) {
            WallClock::Advance(std::chrono::duration<double>(dt));
        }
        // A stall is capped; a sleep the loop chose (nothing animated) counts in full.
        Engine::Frame(dt, Engine::MAX_DELTA + _sleptOnPurpose);
        // Spent by one frame. After a 5 s sleep that frame may advance by up to 5.1 s, and the
        // next is back to the cap of MAX_DELTA.
        _sleptOnPurpose = 0;
        _lastFrame = now;
    }
    ++_framesRun;
    ApplyScreenSleep();
    const std::size_t components = World::Get().ComponentCount();
    // A changed count makes Busy true, so another frame follows without a sleep.
    _componentsChanged = components != _lastComponentCount;
    _lastComponentCount = components;
}

void AppLoop::ApplyScreenSleep() {
    // The game asks for a display that never dims while it runs.
    const int wanted = Engine::neverSleep ? 1 : 0;
    // _neverSleepApplied starts at -1, which matches neither 0 nor 1, so the first windowed tick
    // applies the setting; after that SDL is called only on a change.
    if (!_window || wanted == _neverSleepApplied) {
        return;
    }
    _neverSleepApplied = wanted;
    if (Engine::neverSleep) {
        SDL_DisableScreenSaver();
    } else {
        SDL_EnableScreenSaver();
    }
}

bool AppLoop::Busy() const {
    // Any one of these makes Idle return at once. Because of _drew, a frame that presented
    // something is followed directly by another, and the loop can sleep only after one that
    // changed nothing.
    return !_firstShown || _drew || _events.HadActivity() || _events.HasPosted() || _componentsChanged ||
           MainThread::PendingCount() > 0 || SignalFlags::AnyPending();
}

Wake AppLoop::NextWake() {
    Wake wake = Tasks::NextWake();
    wake.Merge(Tweens::NextWake());
    wake.at = std::min(wake.at, Wakeups::Next());
    wake.nextFrame = wake.nextFrame || ParticleSystem::AnyAlive();
    return wake;
}

Rect AppLoop::SafeArea(const Letterbox& p_box, int p_width, int p_height, const Window::Insets& p_insets) {
    // The output less the insets, within the canvas (bars may already cover an inset), in
    // the screen's pixels: y up from the canvas's bottom-left corner.
    const float left = std::max(p_insets.left, p_box.offsetX);
    const float top = std::max(p_insets.top, p_box.offsetY);
    const float right =
        std::min(static_cast<float>(p_width) - p_insets.right, p_box.offsetX + p_box.PixelWidth());
    const float bottom =
        std::min(static_cast<float>(p_height) - p_insets.bottom, p_box.offsetY + p_box.PixelHeight());
    // Insets that overlap would give a negative size; it is clamped to zero.
    const float width = std::max(0.0f, right - left);
    const float height = std::max(0.0f, bottom - top);
    // For a 1080 by 2400 output with a 1080 by 1920 canvas at offsetY 240, a top inset of 100 and
    // a bottom one of 300: top is 240, bottom is 2100, the height 1860, and y is 240 + 1920 - 2100
    // = 60.
    return {left - p_box.offsetX, p_box.offsetY + p_box.PixelHeight() - bottom, width, height};
}

bool AppLoop::Settled() {
    // Timed waits and polled conditions do not count: a scene with a delayed call still ahead can
    // be settled.
    return !Tasks::NextWake().nextFrame && !Tweens::AnyEndingRunning() && !ParticleSystem::AnyAlive();
}

double AppLoop::SleepDeadline(bool p_busy, const Wake& p_wake, double p_lastFrame, double p_gameTime,
                              double p_until) {
    if (p_busy || p_wake.nextFrame) {
        return p_lastFrame;
    }
    double deadline = p_until;
    if (std::isfinite(p_wake.at)) {
        // Turns game time into real time: a wake at 12.5 with the game at 12.0 and the last frame
        // at 100.0 gives 100.5. A wake already due gives the last frame's time, meaning no sleep.
        deadline = std::min(deadline, p_lastFrame + std::max(0.0, p_wake.at - p_gameTime));
    }
    if (p_wake.polls) {
        deadline = std::min(deadline, p_lastFrame + POLL_INTERVAL);
    }
    return std::max(deadline, p_lastFrame);
}

void AppLoop::Idle(double p_until) {
    if (_options.headless || !_window) {
        return;
    }
    const double deadline = SleepDeadline(Busy(), NextWake(), _lastFrame, Time::time(), p_until);
    if (deadline <= _lastFrame) {
        return;
    }
    // Chunks of at most POLL_INTERVAL: signals cannot wake SDL's wait (posted work can).
    for (double now = _realClock.Now(); now < deadline; now = _realClock.Now()) {
        const double remaining = std::min(deadline - now, POLL_INTERVAL);
        // Rounded up and at least 1 ms, since a timeout of 0 would return at once and spin; 4.2 ms
        // left becomes 5.
        const int timeout = std::max(1, static_cast<int>(std::ceil(remaining * 1000.0)));
        // With a null event SDL leaves what arrived in its queue, so the next frame's pump still
        // reads it.
        if (SDL_WaitEventTimeout(nullptr, timeout) != 0 || SignalFlags::AnyPending() ||
            MainThread::PendingCount() > 0) {
            break;
        }
    }
    // Measured from the last frame, as the next delta is, so the raised cap covers the whole gap.
    _sleptOnPurpose = std::max(0.0, _realClock.Now() - _lastFrame);
}

void AppLoop::Start() {
    // _framesRun counts from the loop's creation, so frames run before Start use up the limit too.
    while (!QuitRequested() && (!_firstShown || _framesRun == 0) && _framesRun < START_FRAMES_MAX) {
        Tick();
    }
    if (!_firstShown) {
        MarkFirstFrame();
    }
    TrustStore::Release();
    if (!_firstHookDone) {
        // Set before the call, so the hook cannot run twice even if it leads back here.
        _firstHookDone = true;
        if (afterFirstFrame) {
            afterFirstFrame();
        }
    }
}

void AppLoop::RunFrames(int p_count) {
    for (int i = 0; i < p_count && !QuitRequested(); ++i) {
        Tick();
    }
}

void AppLoop::RunFor(double p_seconds) {
    if (_options.headless) {
        // Rounded to the nearest frame: 0.5 s is 30 frames, and 0.008 s is none.
        RunFrames(static_cast<int>(std::lround(p_seconds / HEADLESS_DELTA)));
        return;
    }
    const double end = _realClock.Now() + p_seconds;
    while (!QuitRequested() && _realClock.Now() < end) {
        Tick();
        Idle(end);
    }
}

bool AppLoop::RunUntil(const std::function<bool()>& p_done, double p_seconds) {
    // At least one frame first: what the last frame left (a scene built but not yet awake)
    // is not a state to act on.
    if (_options.headless) {
        const auto frames = std::max(1LL, static_cast<long long>(std::lround(p_seconds / HEADLESS_DELTA)));
        for (long long i = 0; i < frames && !QuitRequested(); ++i) {
            Tick();
            if (p_done()) {
                return true;
            }
        }
        return false;
    }
    const double end = _realClock.Now() + p_seconds;
    while (!QuitRequested()) {
        Tick();
        // Checked before the time bound, so a condition met by a frame that overran still counts.
        // A quit ends the loop with false unless p_done held after that last frame.
        if (p_done()) {
            return true;
        }
        // NOTE: no frame after the last sleep: a change that needed the loop to wake for it
        // and did not get it is a failure, not a success at the bound.
        Idle(end);
        if (_realClock.Now() >= end) {
            return false;
        }
    }
    return false;
}

void AppLoop::RunRealTime(double p_seconds) {
    if (!_options.headless) {
        RunFor(p_seconds);
        return;
    }
    const double start = _realClock.Now();
    const auto frames = static_cast<long long>(std::lround(p_seconds / HEADLESS_DELTA));
    for (long long i = 1; i <= frames && !QuitRequested(); ++i) {
        Tick();
        // Each frame at its moment; a late frame is not made up for by a burst.
        const double due = start + static_cast<double>(i) * HEADLESS_DELTA;
        // The due time is counted from the start, not from the previous frame, so small oversleeps
        // do not add up: frame 90 is due 1.5 s after the start.
        const double now = _realClock.Now();
        if (now < due) {
            std::this_thread::sleep_for(std::chrono::duration<double>(due - now));
        }
    }
}

void AppLoop::AdvanceWallClock(double p_seconds) {
    WallClock::Advance(std::chrono::duration<double>(p_seconds));
}

bool AppLoop::Screenshot(const std::filesystem::path& p_file, std::string& p_error) {
    const DrawList list = DrawList::Build();
    if (_window) {
        int w = 0;
        int h = 0;
        OutputSize(w, h);
        _renderer->Draw(list, w, h);
        // Saved before the present, because SDL does not promise that the back buffer keeps its
        // contents afterwards.
        const bool ok = _window->SavePng(p_file, p_error);
        _window->Present();
        // The screen now shows this list, so the next Draw can skip an identical one.
        _lastHash = list.Hash();
        return ok;
    }
    if (!_offscreen) {
        _offscreen = std::make_unique<OffscreenTarget>(_options.width, _options.height);
        if (!_offscreen->Ok()) {
            p_error = "cannot create the off-screen renderer";
            // Dropped so that a later call tries again, and so that a kept _offscreen has a
            // renderer with it.
            _offscreen.reset();
            return false;
        }
        _offscreenRenderer = std::make_unique<UiRenderer>(*_offscreen, _options.assetsDir);
    }
    _offscreenRenderer->Draw(list, _offscreen->Width(), _offscreen->Height());
    return _offscreen->SavePng(p_file, p_error);
}

void AppLoop::Close() {
    if (_closed || !_opened) {
        return;
    }
    _closed = true;
    // The pause goes out while the scene still exists, so components can react to it before Reset
    // destroys them.
    if (!_events.Paused()) {
        _events.Pause(true);
    }
    Engine::pumpEvents = nullptr;
    Engine::draw = nullptr;
    MainThread::SetWakeHook(nullptr);
    TrustStore::Release();
    // Components release what they hold (audio channels, sockets) while SDL still runs.
    Engine::Reset();
    // Each renderer was built on a reference to its target, so it goes before the target does.
    _offscreenRenderer.reset();
    _offscreen.reset();
    _renderer.reset();
    _window.reset();
    _events.SetWindow(nullptr);
    if (_options.headless) {
        // Undoes the manual clock that Open set; the wall clock is shared by the process and would
        // otherwise stay frozen.
        WallClock::UseReal();
    }
}

} // namespace engine
