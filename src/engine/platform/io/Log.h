#pragma once

#include <spdlog/spdlog.h>

#include <memory>
#include <string_view>

namespace engine {

// The game's log. It is spdlog's default logger, so code may call spdlog::debug() directly;
// these helpers exist for the plain-text lines the game writes word for word.
class Log {
public:
    // Installs the game's logger: standard error, debug level and up, "[time] [level] text".
    static void Init();

    static void Debug(std::string_view p_line) { spdlog::debug("{}", p_line); }
    static void Info(std::string_view p_line) { spdlog::info("{}", p_line); }
    static void Error(std::string_view p_line) { spdlog::error("{}", p_line); }

    static std::shared_ptr<spdlog::logger> Game() { return spdlog::default_logger(); }
};

} // namespace engine
