#pragma once

#include <spdlog/spdlog.h>

#include <memory>
#include <optional>
#include <string_view>

namespace engine {

// The game's log. It is spdlog's default logger, so code may call spdlog::debug() directly;
// these helpers exist for the plain-text lines the game writes word for word.
class Log {
public:
    static constexpr const char* LEVEL_SETTING = "FIVEFOLD_LOG_LEVEL";

    // Installs the game's logger: standard error, "[time] [level] text", info and up. The
    // debug lines name the level's letters, so a player's terminal never shows them unless
    // asked to.
    static void Init();
    // Applies the setting FIVEFOLD_LOG_LEVEL ("trace", "debug", "info", "warn", "error", any case);
    // unset means info, and a bad value keeps info with an error line.
    static void ApplyLevelSetting();
    static std::optional<spdlog::level::level_enum> LevelFromName(std::string_view p_name);

    static void Debug(std::string_view p_line) { spdlog::debug("{}", p_line); }
    static void Info(std::string_view p_line) { spdlog::info("{}", p_line); }
    static void Error(std::string_view p_line) { spdlog::error("{}", p_line); }

    static std::shared_ptr<spdlog::logger> Game() { return spdlog::default_logger(); }
};

} // namespace engine
