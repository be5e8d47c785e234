/*
 * Turns SIGINT, SIGTERM, SIGTSTP and SIGCONT into flags that are read later, because very little
 * may be done inside a signal handler. OnSignal only stores to lock-free atomics, and each Take
 * call reads and clears its flag in one step, so repeated signals before a Take count as one.
 */
#include "platform/loop/SignalFlags.h"

#include <atomic>
#include <csignal>
#include <initializer_list>

namespace engine {
namespace {
std::atomic<bool> s_quit{false};
std::atomic<bool> s_stop{false};
std::atomic<bool> s_continue{false};
static_assert(std::atomic<bool>::is_always_lock_free, "signal handlers need lock-free flags");

void OnSignal(int p_signal) {
    switch (p_signal) {
    case SIGINT:
    case SIGTERM:
        s_quit.store(true);
        break;
    case SIGTSTP:
        s_stop.store(true);
        break;
    case SIGCONT:
        s_continue.store(true);
        break;
    default:
        break;
    }
}

void Handle(int p_signal, void (*p_handler)(int)) {
    struct sigaction action {};
    action.sa_handler = p_handler;
    sigemptyset(&action.sa_mask);
    // SA_RESTART lets many interrupted system calls resume instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    sigaction(p_signal, &action, nullptr);
}
} // namespace

void SignalFlags::Install() {
    for (int signal : {SIGINT, SIGTERM, SIGTSTP, SIGCONT}) {
        Handle(signal, OnSignal);
    }
}

void SignalFlags::Uninstall() {
    for (int signal : {SIGINT, SIGTERM, SIGTSTP, SIGCONT}) {
        Handle(signal, SIG_DFL);
    }
    // Cleared after the handlers are gone, so old signals do not carry over into a later Install.
    s_quit = s_stop = s_continue = false;
}

bool SignalFlags::TakeQuit() {
    return s_quit.exchange(false);
}

bool SignalFlags::TakeStop() {
    return s_stop.exchange(false);
}

bool SignalFlags::TakeContinue() {
    return s_continue.exchange(false);
}

bool SignalFlags::AnyPending() {
    return s_quit.load() || s_stop.load() || s_continue.load();
}

} // namespace engine
