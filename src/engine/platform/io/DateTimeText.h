#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// Date-times as text, the same on every device whatever its language and region: digits
// only, Gregorian calendar, 24-hour clock, no time zone in the text. Years run from 1 to 9999.
class DateTimeText {
public:
    using Seconds = std::chrono::sys_seconds;

    // 01/01/0001 00:00:00, the earliest date-time the texts can hold.
    static Seconds MinValue();

    // "MM/dd/yyyy HH:mm:ss", e.g. "03/07/2024 18:05:09".
    static std::string FormatInvariant(Seconds p_time);
    static std::string FormatInvariant(std::chrono::system_clock::time_point p_time);
    // Exactly the form FormatInvariant writes; anything else (other separators, one-digit
    // fields, 31 February, hour 24, surrounding spaces) gives nullopt.
    static std::optional<Seconds> ParseInvariant(std::string_view p_text);

    // "yyyy-MM-dd HH:mm:ss", e.g. "2024-03-07 18:05:09".
    static std::string FormatSortable(Seconds p_time);
    static std::string FormatSortable(std::chrono::system_clock::time_point p_time);
};

} // namespace engine
