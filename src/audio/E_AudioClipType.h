/*
 * Lists the sound effects as numbered values and ties each to its name in one table.
 * AUDIO_CLIP_TYPE_NAMES and ToString both draw on that table, so a name is spelled in one place
 * only.
 */
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/io/EnumNames.h"

// The values run from 0 to 14 without a gap, in the same order as the table below, so Key, with
// value 7, also stands at index 7 there.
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

// A new member needs a row here, and the count of 15 must be raised both here and in
// AUDIO_CLIP_TYPE_NAMES.
inline constexpr engine::EnumNames AUDIO_CLIP_TYPES{std::array<engine::EnumName<E_AudioClipType>, 15>{{
    {E_AudioClipType::None, "None"},
    {E_AudioClipType::Click, "Click"},
    {E_AudioClipType::Submit, "Submit"},
    {E_AudioClipType::Erase, "Erase"},
    {E_AudioClipType::Win, "Win"},
    {E_AudioClipType::GameOver, "GameOver"},
    {E_AudioClipType::CollectCoins, "CollectCoins"},
    {E_AudioClipType::Key, "Key"},
    {E_AudioClipType::IntelligenceIncreaseStart, "IntelligenceIncreaseStart"},
    {E_AudioClipType::IntelligenceIncreaseEnd, "IntelligenceIncreaseEnd"},
    {E_AudioClipType::ProgressBarFill, "ProgressBarFill"},
    {E_AudioClipType::Hint, "Hint"},
    {E_AudioClipType::ShowLevelButton, "ShowLevelButton"},
    {E_AudioClipType::LevelUpButtonUpdate, "LevelUpButtonUpdate"},
    {E_AudioClipType::CollectReward, "CollectReward"},
}}};

// Member names in value order; a clip's file is named after its member.
inline constexpr std::array<std::string_view, 15> AUDIO_CLIP_TYPE_NAMES = AUDIO_CLIP_TYPES.Names();

// The member's name, or an empty text for a value outside the enum.
constexpr std::string_view ToString(E_AudioClipType p_type) {
    return AUDIO_CLIP_TYPES.Name(p_type);
}
