#pragma once

#include <cstdint>

// Which game server the connection talks to.
enum class E_GameEnvironment : std::int32_t {
    Development = 0,
    Production = 1,
};
