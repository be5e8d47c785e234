/*
 * Gives the current time in UTC and local time, with a manual time and a fixed zone offset that
 * can replace the system's. Both replacements are optional values behind one mutex.
 */
#include "platform/io/WallClock.h"

#include <ctime>
#include <mutex>
#include <optional>

namespace engine {
namespace {
// SDK threads read the clock (analytics event times) while the main thread moves a manual one.
std::mutex s_mutex;
std::optional<WallClock::TimePoint> s_manual;
std::optional<std::chrono::seconds> s_offset;

// Takes s_mutex itself, so the caller must not hold it; LocalNow calls it after UtcNow has
// released the lock.
std::chrono::seconds ZoneOffset(WallClock::TimePoint p_utc) {
    {
        std::lock_guard lock(s_mutex);
        if (s_offset) {
            return *s_offset;
        }
    }
    const std::time_t t = std::chrono::system_clock::to_time_t(p_utc);
    std::tm local{};
    localtime_r(&t, &local);
    // tm_gmtoff is in seconds east of UTC, daylight saving included: 3600 for one hour ahead.
    return std::chrono::seconds(local.tm_gmtoff);
}
} // namespace

WallClock::TimePoint WallClock::UtcNow() {
    std::lock_guard lock(s_mutex);
    return s_manual ? *s_manual : std::chrono::system_clock::now();
}

WallClock::TimePoint WallClock::LocalNow() {
    const auto utc = UtcNow();
    return utc + ZoneOffset(utc);
}

void WallClock::SetManual(TimePoint p_utc) {
    std::lock_guard lock(s_mutex);
    s_manual = p_utc;
}

void WallClock::Advance(std::chrono::duration<double> p_by) {
    std::lock_guard lock(s_mutex);
    // Advancing a real clock first freezes it at the present, and it stays manual until UseReal.
    if (!s_manual) {
        s_manual = std::chrono::system_clock::now();
    }
    *s_manual += std::chrono::duration_cast<std::chrono::system_clock::duration>(p_by);
}

void WallClock::SetLocalOffset(std::chrono::seconds p_offset) {
    std::lock_guard lock(s_mutex);
    s_offset = p_offset;
}

void WallClock::UseReal() {
    std::lock_guard lock(s_mutex);
    s_manual.reset();
    s_offset.reset();
}

bool WallClock::IsManual() {
    std::lock_guard lock(s_mutex);
    return s_manual.has_value();
}

} // namespace engine
