/*
 * Checks that a LogCapture takes over what is logged through engine::Log and spdlog while it is in
 * scope, and that a setting picks the level of the game's logger. Both parts work on the default
 * spdlog logger, which the whole process shares, so the tests that swap it also check or restore
 * the one they found.
 */
#include <gtest/gtest.h>

#include "platform/io/Log.h"
#include "platform/io/LogCapture.h"
#include "platform/io/Settings.h"

namespace {

TEST(LogCapture, RecordsLinesWithTheirLevelWordForWord) {
    engine::LogCapture log;
    engine::Log::Debug("[DataManager] All local files were deleted");
    spdlog::error("[Admob] {} failed", "Interstitial");
    // Braces would make a bad format string, so Debug has to pass its text on as data.
    engine::Log::Debug("{not a format}");
    EXPECT_EQ(log.Texts(), (std::vector<std::string>{"[DataManager] All local files were deleted",
                                                     "[Admob] Interstitial failed", "{not a format}"}));
    EXPECT_TRUE(log.Contains(spdlog::level::debug, "[DataManager] All local files were deleted"));
    EXPECT_FALSE(log.Contains(spdlog::level::err, "[DataManager] All local files were deleted"));
    EXPECT_EQ(log.CountLevel(spdlog::level::err), 1u);
    EXPECT_TRUE(log.AnyContains("Interstitial"));
    log.Clear();
    EXPECT_TRUE(log.Lines().empty());
}

TEST(LogCapture, NestedCapturesRestoreTheOuterOne) {
    const auto original = spdlog::default_logger();
    {
        engine::LogCapture outer;
        {
            engine::LogCapture inner;
            engine::Log::Info("inner");
            EXPECT_TRUE(inner.Contains("inner"));
        }
        // The outer capture must hold this line alone: "inner" went only to the capture that was
        // on top at the time.
        engine::Log::Info("outer");
        EXPECT_EQ(outer.Texts(), std::vector<std::string>{"outer"});
    }
    EXPECT_EQ(spdlog::default_logger(), original);
}

// The debug lines name the level word's letters: the terminal shows info and up unless the
// setting asks for more.
TEST(Log, TheLevelSettingChoosesWhatReachesTheTerminal) {
    // Init puts another default logger in place, so the old one is kept for the end of the test.
    const auto original = spdlog::default_logger();
    struct Case {
        const char* value;
        spdlog::level::level_enum level;
    };
    // A null value leaves the setting unset. "Debug" shows that case is ignored, and the unknown
    // word "verbose" falls back to info.
    for (const Case c : {Case{nullptr, spdlog::level::info}, Case{"trace", spdlog::level::trace},
                         Case{"debug", spdlog::level::debug}, Case{"warn", spdlog::level::warn},
                         Case{"error", spdlog::level::err}, Case{"Debug", spdlog::level::debug},
                         Case{"verbose", spdlog::level::info}}) {
        engine::Log::Init();
        EXPECT_EQ(engine::Log::Game(), spdlog::default_logger());
        EXPECT_EQ(engine::Log::Game()->level(), spdlog::level::info) << "before the settings are read";
        if (c.value != nullptr) {
            engine::Settings::Override(engine::Log::LEVEL_SETTING, c.value);
        }
        engine::Log::ApplyLevelSetting();
        EXPECT_EQ(engine::Log::Game()->level(), c.level) << (c.value != nullptr ? c.value : "unset");
        engine::Settings::Reset();
    }
    spdlog::set_default_logger(original);
}

} // namespace
