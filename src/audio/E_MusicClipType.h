#pragma once

#include <cstdint>
#include <string_view>

#include "platform/io/EnumNames.h"

enum class E_MusicClipType : std::int32_t {
    None = 0,
    Background = 1,
};

inline constexpr engine::EnumNames MUSIC_CLIP_TYPES{std::array<engine::EnumName<E_MusicClipType>, 2>{{
    {E_MusicClipType::None, "None"},
    {E_MusicClipType::Background, "Background"},
}}};

// The member's name, or an empty text for a value outside the enum.
constexpr std::string_view ToString(E_MusicClipType p_type) {
    return MUSIC_CLIP_TYPES.Name(p_type);
}
