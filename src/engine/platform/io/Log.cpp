/*
 * Installs spdlog's default logger and sets its level from a setting. Init has to run before
 * ApplyLevelSetting: the level belongs to the logger that is the default at that moment, and a
 * later Init would put a new one at info in its place. LevelFromName reports an unknown name as
 * nullopt, which ApplyLevelSetting answers with info and an error line.
 */
#include "platform/io/Log.h"

#include <spdlog/sinks/stdout_color_sinks.h>

#include <cctype>
#include <string>

#include "platform/io/Settings.h"

namespace engine {

void Log::Init() {
    auto logger =
        std::make_shared<spdlog::logger>("fivefold", std::make_shared<spdlog::sinks::stderr_color_sink_mt>());
    logger->set_level(spdlog::level::info);
    logger->set_pattern("[%H:%M:%S.%e] [%l] %v");
    // Warnings and worse are flushed at once, so they are not left in a buffer if the process
    // dies.
    logger->flush_on(spdlog::level::warn);
    spdlog::set_default_logger(std::move(logger));
}

std::optional<spdlog::level::level_enum> Log::LevelFromName(std::string_view p_name) {
    struct Named {
        std::string_view name;
        spdlog::level::level_enum level;
    };
    constexpr Named NAMES[] = {{"trace", spdlog::level::trace},
                               {"debug", spdlog::level::debug},
                               {"info", spdlog::level::info},
                               {"warn", spdlog::level::warn},
                               {"error", spdlog::level::err}};
    std::string lower(p_name);
    for (char& c : lower) {
        // std::tolower is undefined for negative values other than EOF, which a plain char can
        // hold for non-ASCII bytes, hence the cast.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    for (const Named& named : NAMES) {
        if (named.name == lower) {
            return named.level;
        }
    }
    return std::nullopt;
}

void Log::ApplyLevelSetting() {
    const std::string name = Settings::Text(LEVEL_SETTING, "info");
    const auto level = LevelFromName(name);
    spdlog::default_logger()->set_level(level.value_or(spdlog::level::info));
    if (!level) {
        spdlog::error("Log::ApplyLevelSetting(): {} must be trace, debug, info, warn or error; info is used",
                      LEVEL_SETTING);
    }
}

} // namespace engine
