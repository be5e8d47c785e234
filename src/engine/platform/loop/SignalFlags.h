#pragma once

namespace engine {

// Process signals as flags for the frame loop. The handlers only set atomic flags; the loop
// acts on them between frames (a pause first, then the quit, the stop or the resume).
class SignalFlags {
public:
    // SIGINT and SIGTERM: quit. SIGTSTP (Ctrl+Z): stop. SIGCONT: continued.
    static void Install();
    static void Uninstall();

    static bool TakeQuit();
    static bool TakeStop();
    static bool TakeContinue();
    static bool AnyPending();
};

} // namespace engine
