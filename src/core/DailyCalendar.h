#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace Tessory::Data {

// One puzzle a day, the same everywhere: puzzle 1 is the day FIRST_DAY in UTC, and each
// later UTC day is the next number. Pure arithmetic on a time given from outside.
class DailyCalendar {
public:
    static constexpr std::chrono::sys_days FIRST_DAY{std::chrono::year{2025} / 1 / 1};

    // The number of the day p_utc falls in; 1 for any time before FIRST_DAY (a clock that
    // far off has no better answer).
    static int PuzzleNumber(std::chrono::system_clock::time_point p_utc);
    // Whole seconds until the next puzzle, 1 to 86400.
    static long long SecondsUntilNext(std::chrono::system_clock::time_point p_utc);
    // "HH:MM:SS".
    static std::string Countdown(long long p_seconds);
    // Five years of days, two leap days included: no word comes back sooner.
    static constexpr int MIN_REPEAT_DAYS = 5 * 365 + 2;

    // The puzzle's word. Puzzle 1 starts the first pass through the list, in the list's
    // order; each later pass shuffles the list within windows small enough that no word
    // comes back within p_minRepeatDays (a word moves at most half the list's spare days,
    // so two passes never bring it closer). A list no longer than that keeps its order.
    // Depends on nothing but its arguments: every player gets the same word. Empty for an
    // empty list.
    static std::string WordOf(int p_number, const std::vector<std::string>& p_words,
                              int p_minRepeatDays = MIN_REPEAT_DAYS);
};

} // namespace Tessory::Data
