#pragma once

#include <chrono>

namespace engine {

// Monotonic seconds that drive the frame loop.
class Clock {
public:
    virtual ~Clock() = default;
    virtual double Now() const = 0;
};

class RealClock final : public Clock {
public:
    RealClock() : _origin(std::chrono::steady_clock::now()) {}
    double Now() const override {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - _origin).count();
    }

private:
    std::chrono::steady_clock::time_point _origin;
};

// Tests and headless runs: time moves only when stepped.
class ManualClock final : public Clock {
public:
    double Now() const override { return _now; }
    void Step(double p_seconds) { _now += p_seconds; }

private:
    double _now = 0;
};

} // namespace engine
