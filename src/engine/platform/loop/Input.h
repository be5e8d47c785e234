#pragma once

#include <set>

namespace engine {

enum class KeyCode {
    None,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Return,
    Backspace,
    Escape
};

// Physical keys pressed during the current frame, for debug keys; typing goes through the
// on-screen keyboard.
class Input {
public:
    static bool GetKeyDown(KeyCode p_key) { return s_down.contains(p_key); }

    // The platform pump reports presses; the engine forgets them after each frame.
    static void ReportKeyDown(KeyCode p_key) { s_down.insert(p_key); }
    static void EndFrame() { s_down.clear(); }

private:
    static inline std::set<KeyCode> s_down;
};

} // namespace engine
