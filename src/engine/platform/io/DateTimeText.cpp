/*
 * Converts between points in time and two fixed text forms, using the chrono calendar rather than
 * the C library's locale-dependent functions. Both formatters break a time into fields with Split,
 * which also enforces the year range, and the overloads for system_clock round down to whole
 * seconds first. ParseInvariant goes the other way: it checks the layout, then the digits, then
 * the ranges, then the calendar, and reports bad text as nullopt where the formatters throw.
 */
#include "platform/io/DateTimeText.h"

#include <cstdio>
#include <stdexcept>

namespace engine {
namespace {

using namespace std::chrono;

struct Parts {
    int year;
    unsigned month, day, hour, minute, second;
};

// Rounds down to midnight and takes the rest as the time of day. Because floor goes towards the
// past, times before 1970 work too: -1 second falls on 1969-12-31 with a rest of 86399, which is
// 23:59:59.
Parts Split(DateTimeText::Seconds p_time, const char* p_operation) {
    const sys_days day = floor<days>(p_time);
    const year_month_day date{day};
    const int year = static_cast<int>(date.year());
    // Keeps the year within the four digits that both formats print and ParseInvariant reads.
    if (year < 1 || year > 9999) {
        throw std::out_of_range(std::string(p_operation) + ": year " + std::to_string(year) +
                                " is outside 1 to 9999");
    }
    const auto secondsOfDay = static_cast<unsigned>((p_time - day).count()); // 0 to 86399
    return {year,
            static_cast<unsigned>(date.month()),
            static_cast<unsigned>(date.day()),
            secondsOfDay / 3600,
            secondsOfDay / 60 % 60,
            secondsOfDay % 60};
}

// Reads exactly p_count digits at p_at; -1 if any is not a digit.
int Digits(std::string_view p_text, std::size_t p_at, std::size_t p_count) {
    // Does no bounds check: the caller guarantees that p_at + p_count lies within the text, as
    // ParseInvariant does by testing for 19 characters first.
    int value = 0;
    for (std::size_t i = p_at; i < p_at + p_count; ++i) {
        const char c = p_text[i];
        if (c < '0' || c > '9') {
            return -1;
        }
        value = value * 10 + (c - '0');
    }
    return value;
}

} // namespace

DateTimeText::Seconds DateTimeText::MinValue() {
    return sys_days{year{1} / January / 1};
}

std::string DateTimeText::FormatInvariant(Seconds p_time) {
    const Parts p = Split(p_time, "DateTimeText::FormatInvariant()");
    char text[64];
    std::snprintf(text, sizeof text, "%02u/%02u/%04d %02u:%02u:%02u", p.month, p.day, p.year, p.hour,
                  p.minute, p.second);
    return text;
}

std::string DateTimeText::FormatInvariant(system_clock::time_point p_time) {
    // floor rather than a cast, which would round times before 1970 up to the later second.
    return FormatInvariant(floor<seconds>(p_time));
}

std::optional<DateTimeText::Seconds> DateTimeText::ParseInvariant(std::string_view p_text) {
    // MM/dd/yyyy HH:mm:ss
    if (p_text.size() != 19 || p_text[2] != '/' || p_text[5] != '/' || p_text[10] != ' ' ||
        p_text[13] != ':' || p_text[16] != ':') {
        return std::nullopt;
    }
    const int monthValue = Digits(p_text, 0, 2);
    const int dayValue = Digits(p_text, 3, 2);
    const int yearValue = Digits(p_text, 6, 4);
    const int hourValue = Digits(p_text, 11, 2);
    const int minuteValue = Digits(p_text, 14, 2);
    const int secondValue = Digits(p_text, 17, 2);
    // Digits gives -1 for a non-digit, so negatives must be gone before the casts to unsigned
    // below. Testing the year against 1 also refuses "0000". Upper limits for month and day are
    // left to the calendar check.
    if (monthValue < 0 || dayValue < 0 || yearValue < 1 || hourValue < 0 || hourValue > 23 ||
        minuteValue < 0 || minuteValue > 59 || secondValue < 0 || secondValue > 59) {
        return std::nullopt;
    }
    const year_month_day date{year{yearValue}, month{static_cast<unsigned>(monthValue)},
                              day{static_cast<unsigned>(dayValue)}};
    // Refuses month 0 or 13 and days the month lacks, such as 02/29/2023; 02/29/2024 passes.
    if (!date.ok()) {
        return std::nullopt;
    }
    return sys_days{date} + hours{hourValue} + minutes{minuteValue} + seconds{secondValue};
}

std::string DateTimeText::FormatSortable(Seconds p_time) {
    const Parts p = Split(p_time, "DateTimeText::FormatSortable()");
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u %02u:%02u:%02u", p.year, p.month, p.day, p.hour,
                  p.minute, p.second);
    return text;
}

std::string DateTimeText::FormatSortable(system_clock::time_point p_time) {
    return FormatSortable(floor<seconds>(p_time));
}

} // namespace engine
