#pragma once

#include <spdlog/common.h>
#include <spdlog/logger.h>

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Records every line of the game's log while it lives, in place of the usual output, and
// restores the previous logger when destroyed. For tests:
//     engine::LogCapture log;
//     ...;
//     EXPECT_TRUE(log.Contains("[DataManager] All local files were deleted"));
class LogCapture {
public:
    struct Line {
        spdlog::level::level_enum level;
        std::string text;
    };

    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<Line> Lines() const;
    // The texts only, in order.
    std::vector<std::string> Texts() const;
    // Lines whose text is exactly p_text.
    std::size_t Count(std::string_view p_text) const;
    bool Contains(std::string_view p_text) const { return Count(p_text) > 0; }
    bool Contains(spdlog::level::level_enum p_level, std::string_view p_text) const;
    // Lines of p_level (any text).
    std::size_t CountLevel(spdlog::level::level_enum p_level) const;
    // Whether any line contains p_part anywhere in its text, and how many do.
    bool AnyContains(std::string_view p_part) const;
    std::size_t CountContaining(std::string_view p_part) const;
    // The texts of the error and critical lines, in order.
    std::vector<std::string> ErrorTexts() const;
    void Clear();

private:
    class Sink;
    std::shared_ptr<Sink> _sink;
    std::shared_ptr<spdlog::logger> _previous;
};

} // namespace engine
