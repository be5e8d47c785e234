#include <SDL2/SDL.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include "platform/io/DurableStore.h"
#include "platform/io/MainThread.h"
#include "platform/io/WorkQueue.h"
#include "platform/loop/AppLoop.h"
#include "platform/loop/Engine.h"
#include "platform/loop/SignalFlags.h"
#include "platform/loop/SlicePacer.h"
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

// The page's clock, in seconds (performance.now).
double PageSeconds() {
    return emscripten_get_now() / 1000.0;
}

SlicePacer s_pacer;
std::int64_t s_slicesRun = 0;
double s_sliceSeconds = 0;

// clang-format off
// A task of its own for each slice (a message to ourselves: no 4 ms clamp as with nested
// timeouts), so that input and the animation frame run in between. One posted at a time.
EM_JS(void, fivefold_post_slice, (), {
    if (!Module.fivefoldSlices) {
        var channel = new MessageChannel();
        Module.fivefoldSlices = { port: channel.port2, posted: false };
        channel.port1.onmessage = function() {
            Module.fivefoldSlices.posted = false;
            _fivefold_run_slice();
        };
    }
    if (!Module.fivefoldSlices.posted) {
        Module.fivefoldSlices.posted = true;
        Module.fivefoldSlices.port.postMessage(0);
    }
});
// clang-format on

// Hidden or closed, the page runs no more animation frames: the pause, and the saves it
// makes, happen inside the event itself, with everything owed written and flushed.
void DeliverPause(bool p_paused) {
    if (s_loop == nullptr) {
        return;
    }
    s_loop->Events().Pause(p_paused);
    s_pacer.SetPaused(p_paused);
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

// One background slice between animation frames, with the budget the pacer allows now;
// the next is posted while work remains and time does, else the next animation frame posts it.
extern "C" EMSCRIPTEN_KEEPALIVE void fivefold_run_slice() {
    const double start = engine::PageSeconds();
    const double budget = engine::s_pacer.Budget(start);
    if (budget <= 0) {
        return;
    }
    engine::s_pacer.SliceRan();
    const bool more = engine::WorkQueue::RunSlice(budget, engine::PageSeconds);
    ++engine::s_slicesRun;
    engine::s_sliceSeconds += engine::PageSeconds() - start;
    if (more) {
        engine::fivefold_post_slice();
    }
}

// Background slices run so far and their time in seconds, for the benchmarks.
extern "C" EMSCRIPTEN_KEEPALIVE double fivefold_slices_run() {
    return static_cast<double>(engine::s_slicesRun);
}
extern "C" EMSCRIPTEN_KEEPALIVE double fivefold_slice_seconds() {
    return engine::s_sliceSeconds;
}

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
    // The frame first; background work runs in tasks after it (fivefold_run_slice) and
    // wakes no frame itself: what it finishes comes through the main-thread queue.
    const double started = PageSeconds();
    const std::int64_t framesBefore = _framesRun;
    RunFrame();
    s_pacer.AnimationFrame(started, _framesRun != framesBefore, FramePeriod());
    if (WorkQueue::SlicedPending()) {
        fivefold_post_slice();
    }
}

void AppLoop::RunFrame() {
    const double now = _realClock.Now();
    if (_framesRun > 0 && _firstShown) {
        // A display faster than the target rate: never two frames within one period.
        if (now + FRAME_SLACK < _lastFrame + FramePeriod()) {
            return;
        }
        SDL_PumpEvents();
        const bool woken = SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) == SDL_TRUE ||
                           MainThread::PendingCount() > 0 || SignalFlags::AnyPending();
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
