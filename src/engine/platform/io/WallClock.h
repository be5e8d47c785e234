#pragma once

#include <chrono>
#include <functional>

namespace engine {

// Calendar time (UTC and local), injectable so that pacing, soft close and envelope times
// can be tested without waiting.
class WallClock {
public:
    using TimePoint = std::chrono::system_clock::time_point;

    static TimePoint UtcNow();
    // Local wall time expressed on the same time line (UTC now plus the zone's offset).
    static TimePoint LocalNow();

    // Freezes the clock at p_utc; Advance moves it. Local time keeps the real zone offset
    // unless SetLocalOffset says otherwise.
    static void SetManual(TimePoint p_utc);
    static void Advance(std::chrono::duration<double> p_by);
    static void SetLocalOffset(std::chrono::seconds p_offset);
    static void UseReal();
    static bool IsManual();
};

} // namespace engine
