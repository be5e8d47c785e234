#pragma once

#include <cstdint>
#include <string_view>

enum class E_MusicClipType : std::int32_t {
    None = 0,
    Background = 1,
};

// The member's name, or an empty text for a value outside the enum.
constexpr std::string_view ToString(E_MusicClipType p_type) {
    switch (p_type) {
    case E_MusicClipType::None:
        return "None";
    case E_MusicClipType::Background:
        return "Background";
    }
    return {};
}
