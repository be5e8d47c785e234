#include <chrono>
#include <cmath>
#include <limits>
#include <thread>

#include "platform/loop/AppLoop.h"

namespace engine {

// The desktop's loop owns the thread: frames until the quit, sleeping in between.
bool AppLoop::RunUntilQuit(std::unique_ptr<AppLoop>& p_loop) {
    AppLoop& loop = *p_loop;
    while (!loop.QuitRequested()) {
        loop.Tick();
        if (loop._options.headless) {
            // Nothing will ever happen without input: do not spin a core on it.
            const Wake wake = NextWake();
            if (!loop.Busy() && !wake.nextFrame && !wake.polls && !std::isfinite(wake.at)) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        } else {
            loop.Idle(std::numeric_limits<double>::infinity());
        }
    }
    return true;
}

} // namespace engine
