/*
 * Puts a test's questions to the engine's log capture: which texts were logged, which were errors,
 * and how many match. Each query reads the wrapped capture afresh, so answers cover what was
 * logged since the last Clear.
 */
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "platform/io/LogCapture.h"

namespace ads_test {

// The engine's log capture, with the questions these tests ask of it.
class LogCapture {
public:
    std::vector<std::string> Lines() const { return _log.Texts(); }
    std::vector<std::string> ErrorLines() const {
        std::vector<std::string> errors;
        for (const auto& line : _log.Lines()) {
            // Critical lines are included too, since spdlog orders its levels by severity and
            // critical lies above err.
            if (line.level >= spdlog::level::err) {
                errors.push_back(line.text);
            }
        }
        return errors;
    }
    bool Has(const std::string& p_line) const { return _log.Contains(p_line); }
    int Count(const std::string& p_line) const { return static_cast<int>(_log.Count(p_line)); }
    // Counts lines, not occurrences: a line holding p_part twice adds one.
    int CountContaining(const std::string& p_part) const {
        const auto lines = Lines();
        return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const std::string& p_text) {
            return p_text.find(p_part) != std::string::npos;
        }));
    }
    // Whether some line names p_part.
    bool AnyLineNames(const std::string& p_part) const { return CountContaining(p_part) > 0; }
    void Clear() { _log.Clear(); }

private:
    engine::LogCapture _log;
};

} // namespace ads_test
