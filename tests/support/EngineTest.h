#pragma once

#include <gtest/gtest.h>

#include <cmath>

#include "platform/loop/Engine.h"
#include "platform/scene/Time.h"

namespace fivefold_test {

// A clean engine on a 60 Hz manual clock for every test.
class EngineTest : public ::testing::Test {
public:
    static constexpr double DT = 1.0 / 60.0;

    void SetUp() override { engine::Engine::Reset(); }
    void TearDown() override { engine::Engine::Reset(); }

    static void Frames(int p_count) {
        for (int i = 0; i < p_count; ++i) {
            engine::Engine::Frame(DT);
        }
    }
    static void Seconds(double p_seconds) { Frames(static_cast<int>(std::lround(p_seconds / DT))); }
    // Frames run so far; frame n happens at n/60 s.
    static long long Frame() { return engine::Time::frameCount(); }
};

} // namespace fivefold_test
