/*
 * Turns a UTC time into a puzzle number and a countdown, and a number into a word, keeping no
 * state of its own.
 */
#include "core/DailyCalendar.h"

#include <algorithm>

#include <fmt/format.h>

namespace Tessory::Data {

using namespace std::chrono;

int DailyCalendar::PuzzleNumber(system_clock::time_point p_utc) {
    const auto day = floor<days>(p_utc);
    const auto since = (day - FIRST_DAY).count();
    // The cap comes before the cast, so the added 1 cannot overflow an int.
    return since < 0 ? 1 : static_cast<int>(std::min<long long>(since, 1'000'000'000)) + 1;
}

long long DailyCalendar::SecondsUntilNext(system_clock::time_point p_utc) {
    const auto next = floor<days>(p_utc) + days{1};
    // Exactly at midnight this gives 86400; half a second before it, 1.
    return std::clamp<long long>(ceil<seconds>(next - p_utc).count(), 1, 86400);
}

std::string DailyCalendar::Countdown(long long p_seconds) {
    const long long s = std::max<long long>(p_seconds, 0);
    return fmt::format("{:02}:{:02}:{:02}", s / 3600, s / 60 % 60, s % 60);
}

std::string DailyCalendar::WordOf(int p_number, const std::vector<std::string>& p_words) {
    if (p_words.empty()) {
        return {};
    }
    // With three words, puzzle 4 gives index 0 again.
    const auto index = static_cast<std::size_t>(std::max(p_number - 1, 0)) % p_words.size();
    return p_words[index];
}

} // namespace Tessory::Data
