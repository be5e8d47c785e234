#pragma once

#include <array>
#include <cstdint>
#include <string_view>

enum class E_AudioClipType : std::int32_t {
    None = 0,
    Click = 1,
    Submit = 2,
    Erase = 3,
    Win = 4,
    GameOver = 5,
    CollectCoins = 6,
    Key = 7,
    IntelligenceIncreaseStart = 8,
    IntelligenceIncreaseEnd = 9,
    ProgressBarFill = 10,
    Hint = 11,
    ShowLevelButton = 12,
    LevelUpButtonUpdate = 13,
    CollectReward = 14,
};

// Member names in value order; a clip's file is named after its member.
inline constexpr std::array<std::string_view, 15> AUDIO_CLIP_TYPE_NAMES = {
    "None",
    "Click",
    "Submit",
    "Erase",
    "Win",
    "GameOver",
    "CollectCoins",
    "Key",
    "IntelligenceIncreaseStart",
    "IntelligenceIncreaseEnd",
    "ProgressBarFill",
    "Hint",
    "ShowLevelButton",
    "LevelUpButtonUpdate",
    "CollectReward",
};

// The member's name, or an empty text for a value outside the enum.
constexpr std::string_view ToString(E_AudioClipType p_type) {
    const auto index = static_cast<std::int32_t>(p_type);
    return index >= 0 && index < static_cast<std::int32_t>(AUDIO_CLIP_TYPE_NAMES.size())
               ? AUDIO_CLIP_TYPE_NAMES[static_cast<std::size_t>(index)]
               : std::string_view{};
}
