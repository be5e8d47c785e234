#pragma once

#include <cstdint>

// The screens, by the name the screen manager opens them with (ScreenRegistry says what each
// one is).
enum class E_ScreenName : std::int32_t {
    None = 0,
    Dashboard = 1,
    Game = 2,
    Result = 3,
    GameOver = 4,
    NoCoins = 5,
    Tutorial = 6,
    Settings = 7,
    DailyResult = 8,
    Statistics = 9,
    Meaning = 10,
    Analysis = 11,
};
