#include "platform/io/Log.h"

#include <spdlog/sinks/stdout_color_sinks.h>

namespace engine {

void Log::Init() {
    auto logger =
        std::make_shared<spdlog::logger>("fivefold", std::make_shared<spdlog::sinks::stderr_color_sink_mt>());
    logger->set_level(spdlog::level::debug);
    logger->set_pattern("[%H:%M:%S.%e] [%l] %v");
    logger->flush_on(spdlog::level::warn);
    spdlog::set_default_logger(std::move(logger));
}

} // namespace engine
