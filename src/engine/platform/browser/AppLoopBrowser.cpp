#include <SDL2/SDL.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <limits>
#include <string>

#include "platform/io/DurableStore.h"
#include "platform/io/MainThread.h"
#include "platform/io/WorkQueue.h"
#include "platform/loop/AppLoop.h"
#include "platform/loop/Engine.h"
#include "platform/loop/SignalFlags.h"
#include "platform/scene/Time.h"
#include "platform/ui/UiDump.h"

namespace engine {
namespace {

AppLoop* s_loop = nullptr;

double FramePeriod() {
    const int rate = Engine::targetFrameRate > 0 ? Engine::targetFrameRate : 60;
    return 1.0 / static_cast<double>(rate);
}

// An animation frame that comes this much early still counts as the next frame's.
constexpr double FRAME_SLACK = 0.002;

// Hidden or closed, the page runs no more animation frames: the pause, and the saves it
// makes, happen inside the event itself, with everything owed written and flushed.
void DeliverPause(bool p_paused) {
    if (s_loop == nullptr) {
        return;
    }
    s_loop->Events().Pause(p_paused);
    if (p_paused) {
        while (WorkQueue::RunSlice(std::numeric_limits<double>::infinity())) {
        }
        DurableStore::Changed();
    }
}

EM_BOOL OnVisibilityChange(int /*p_type*/, const EmscriptenVisibilityChangeEvent* p_event, void* /*p_user*/) {
    DeliverPause(p_event->hidden != 0);
    return EM_FALSE;
}

// clang-format off
EM_JS(void, fivefold_listen_page_hide, (), {
    addEventListener(
        'pagehide', function() { _fivefold_page_hidden(1); });
    addEventListener(
        'pageshow', function(event) {
            if (event.persisted) {
                _fivefold_page_hidden(0);
            }
        });
});
// clang-format on

} // namespace
} // namespace engine

extern "C" EMSCRIPTEN_KEEPALIVE void fivefold_page_hidden(int p_hidden) {
    engine::DeliverPause(p_hidden != 0);
}

// Frames run so far: while nothing moves the page runs none, whatever the browser's rate.
extern "C" EMSCRIPTEN_KEEPALIVE double fivefold_frames_run() {
    return engine::s_loop == nullptr ? 0 : static_cast<double>(engine::s_loop->FramesRun());
}

// Still, as the desktop script's "settle" waits for: a test's picture of a screen whose
// only motion is an endless loop.
extern "C" EMSCRIPTEN_KEEPALIVE int fivefold_settled() {
    return engine::AppLoop::Settled() ? 1 : 0;
}

// The visible interface as the desktop's "dump" script command writes it, for tests and
// for looking into a running page from the console: Module._fivefold_dump() gives a pointer
// to the JSON text (UTF8ToString reads it), valid until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* fivefold_dump() {
    static std::string text;
    text = engine::s_loop == nullptr ? std::string("{}")
                                     : engine::UiDump::Build(engine::s_loop->OutputBox()).dump();
    return text.c_str();
}

namespace engine {

void AppLoop::AnimationFrame() {
    if (QuitRequested()) {
        emscripten_cancel_main_loop();
        Close();
        return;
    }
    // Background work first, so what it finished shows in this frame.
    WorkQueue::RunSlice();
    const double now = _realClock.Now();
    if (_framesRun > 0 && _firstShown) {
        // A display faster than the target rate: never two frames within one period.
        if (now + FRAME_SLACK < _lastFrame + FramePeriod()) {
            return;
        }
        SDL_PumpEvents();
        const bool woken = SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) == SDL_TRUE ||
                           MainThread::PendingCount() > 0 || SignalFlags::AnyPending() ||
                           WorkQueue::SlicedPending();
        if (!woken && now < _sleepUntil) {
            return; // nothing moves: nothing is drawn
        }
        if (_sleepUntil > _lastFrame) {
            _sleptOnPurpose = std::max(0.0, now - _lastFrame);
        }
    }
    Tick();
    _sleepUntil =
        SleepDeadline(Busy(), NextWake(), _lastFrame, Time::time(), std::numeric_limits<double>::infinity());
}

// The browser owns the frame: each animation frame it calls a step, which runs the frame the
// desktop loop would run at that moment. main() returns; the loop lives on here.
bool AppLoop::RunUntilQuit(std::unique_ptr<AppLoop>& p_loop) {
    static std::unique_ptr<AppLoop> kept;
    kept = std::move(p_loop);
    AppLoop* loop = kept.get();
    loop->_paced = false;
    s_loop = loop;
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, OnVisibilityChange);
    fivefold_listen_page_hide();
    emscripten_set_main_loop_arg([](void* p_loop) { static_cast<AppLoop*>(p_loop)->AnimationFrame(); }, loop,
                                 0, EM_FALSE);
    return false;
}

} // namespace engine
