#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace Tessory::Managers {

// The keys of the on-screen keyboard in keyboard order (three QWERTY rows), then Backspace.
// The values are stored in saved games and passed in events: never renumber them.
enum class E_KeyCode {
    Q = 0,
    W = 1,
    E = 2,
    R = 3,
    T = 4,
    Y = 5,
    U = 6,
    I = 7,
    O = 8,
    P = 9,
    A = 10,
    S = 11,
    D = 12,
    F = 13,
    G = 14,
    H = 15,
    J = 16,
    K = 17,
    L = 18,
    Z = 19,
    X = 20,
    C = 21,
    V = 22,
    B = 23,
    N = 24,
    M = 25,
    Backspace = 26,
};

inline constexpr int LETTER_KEY_COUNT = 26;

// The keyboard's rows, left to right.
inline constexpr std::string_view KEYBOARD_ROWS[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};

// The member name of a code: its single upper-case letter, or "Backspace".
inline std::string KeyCodeName(E_KeyCode p_KeyCode) {
    constexpr std::string_view LETTERS = "QWERTYUIOPASDFGHJKLZXCVBNM";
    const int value = static_cast<int>(p_KeyCode);
    if (value >= 0 && value < LETTER_KEY_COUNT) {
        return std::string(1, LETTERS[static_cast<std::size_t>(value)]);
    }
    return p_KeyCode == E_KeyCode::Backspace ? "Backspace" : std::to_string(value);
}

// Parses a member name exactly (case-sensitive): "Q" gives Q, "q" gives nothing.
inline std::optional<E_KeyCode> ParseKeyCode(std::string_view p_name) {
    constexpr std::string_view LETTERS = "QWERTYUIOPASDFGHJKLZXCVBNM";
    if (p_name.size() == 1) {
        const auto at = LETTERS.find(p_name.front());
        if (at != std::string_view::npos) {
            return static_cast<E_KeyCode>(at);
        }
        return std::nullopt;
    }
    if (p_name == "Backspace") {
        return E_KeyCode::Backspace;
    }
    return std::nullopt;
}

// A stored value that names a letter key (0 to 25).
inline bool IsLetterKeyCode(int p_value) {
    return p_value >= 0 && p_value < LETTER_KEY_COUNT;
}

} // namespace Tessory::Managers
