#include <gtest/gtest.h>

#include "platform/io/Log.h"
#include "platform/io/LogCapture.h"

namespace {

TEST(LogCapture, RecordsLinesWithTheirLevelWordForWord) {
    engine::LogCapture log;
    engine::Log::Debug("[DataManager] All local files were deleted");
    spdlog::error("[Admob] {} failed", "Interstitial");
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
        engine::Log::Info("outer");
        EXPECT_EQ(outer.Texts(), std::vector<std::string>{"outer"});
    }
    EXPECT_EQ(spdlog::default_logger(), original);
}

TEST(Log, InitLetsDebugLinesThrough) {
    const auto original = spdlog::default_logger();
    engine::Log::Init();
    EXPECT_TRUE(engine::Log::Game()->should_log(spdlog::level::debug));
    EXPECT_EQ(engine::Log::Game(), spdlog::default_logger());
    spdlog::set_default_logger(original);
}

} // namespace
