#include <chrono>
#include <cmath>
#include <limits>
#include <thread>

#include "platform/loop/AppLoop.h"

namespace engine {

// The desktop's loop owns the thread: frames until the quit, sleeping in between.
void AppLoop::RunUntilQuit() {
    while (!QuitRequested()) {
        Tick();
        if (_options.headless) {
            // Nothing will ever happen without input: do not spin a core on it.
            const Wake wake = NextWake();
            if (!Busy() && !wake.nextFrame && !wake.polls && !std::isfinite(wake.at)) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        } else {
            Idle(std::numeric_limits<double>::infinity());
        }
    }
}

} // namespace engine
