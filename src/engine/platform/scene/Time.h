#pragma once

#include <cstdint>

namespace engine {

// Game time as the frame loop advances it. Components read it; nothing reads the system
// clock itself.
class Time {
public:
    static double time() { return s_time; }
    static float deltaTime() { return static_cast<float>(s_deltaTime); }
    static std::int64_t frameCount() { return s_frameCount; }

    // Called by the engine at the start of every frame.
    static void Advance(double p_deltaTime) {
        s_deltaTime = p_deltaTime;
        s_time += p_deltaTime;
        ++s_frameCount;
    }
    static void Reset() {
        s_time = 0;
        s_deltaTime = 0;
        s_frameCount = 0;
    }

private:
    static inline double s_time = 0;
    static inline double s_deltaTime = 0;
    static inline std::int64_t s_frameCount = 0;
};

} // namespace engine
