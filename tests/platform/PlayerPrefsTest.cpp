/*
 * Checks that PlayerPrefs keeps texts and floats in a file in the data folder and survives files
 * it cannot read. The values are cached in memory for the whole process, so the tests call Reload
 * to play a restart: whatever is found afterwards must have come from the file. The fixture gives
 * each test its own data folder, drops the cache around it and puts the real clock back.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "platform/io/FileIO.h"
#include "platform/io/LogCapture.h"
#include "platform/io/PlayerPrefs.h"
#include "platform/io/WallClock.h"
#include "support/ScratchFolder.h"

namespace {

using engine::FileIO;
using engine::PlayerPrefs;
using fivefold_test::ScratchFolder;

class PlayerPrefsTest : public ::testing::Test {
protected:
    void SetUp() override { PlayerPrefs::Reload(); }
    void TearDown() override {
        PlayerPrefs::Reload();
        engine::WallClock::UseReal();
    }
    // As a member this is created before SetUp and removed after TearDown, so the folder exists
    // during both Reload calls. The argument makes it the current data folder.
    ScratchFolder _data{true};
};

TEST_F(PlayerPrefsTest, TextsAndFloatsSurviveARestart) {
    PlayerPrefs::SetString("InterstitialAdDateTime", "03/07/2024 18:05:09");
    PlayerPrefs::SetFloat("banner_ad_revenue_sum", 0.0123f);
    PlayerPrefs::SetString("unicode", "caf\xC3\xA9 \xF0\x9F\x98\x80");
    // There is no separate save call, so the setters must already have written the file.
    PlayerPrefs::Reload();
    EXPECT_EQ(PlayerPrefs::GetString("InterstitialAdDateTime"), "03/07/2024 18:05:09");
    EXPECT_EQ(PlayerPrefs::GetFloat("banner_ad_revenue_sum"), 0.0123f); // exact after the round trip
    EXPECT_EQ(PlayerPrefs::GetString("unicode"), "caf\xC3\xA9 \xF0\x9F\x98\x80");
    struct stat info {};
    ASSERT_EQ(stat(PlayerPrefs::FilePath().c_str(), &info), 0);
    // Only the owner may read and write the file.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(PlayerPrefsTest, MissingKeysAndOtherKindsGiveTheDefault) {
    EXPECT_EQ(PlayerPrefs::GetString("nothing", "fallback"), "fallback");
    EXPECT_EQ(PlayerPrefs::GetFloat("nothing", 2.5f), 2.5f);
    PlayerPrefs::SetString("text", "1.5");
    PlayerPrefs::SetFloat("number", 1.5f);
    // A text that looks like a number is not converted.
    EXPECT_EQ(PlayerPrefs::GetFloat("text", -1.0f), -1.0f);
    EXPECT_EQ(PlayerPrefs::GetString("number", "none"), "none");
    EXPECT_TRUE(PlayerPrefs::HasKey("text"));
    EXPECT_FALSE(PlayerPrefs::HasKey("nothing"));
    PlayerPrefs::SetFloat("text", 3.0f); // a key changes kind when set as the other
    EXPECT_EQ(PlayerPrefs::GetFloat("text"), 3.0f);
}

TEST_F(PlayerPrefsTest, DeleteKeyAndDeleteAllReachTheFile) {
    PlayerPrefs::SetString("InterstitialAdDateTime", "a");
    PlayerPrefs::SetFloat("banner_ad_revenue_sum", 1.0f);
    PlayerPrefs::SetString("SoftCloseTimer", "b");
    PlayerPrefs::DeleteKey("SoftCloseTimer");
    PlayerPrefs::Reload();
    EXPECT_FALSE(PlayerPrefs::HasKey("SoftCloseTimer"));
    EXPECT_TRUE(PlayerPrefs::HasKey("InterstitialAdDateTime"));
    PlayerPrefs::DeleteAll();
    PlayerPrefs::Reload();
    EXPECT_FALSE(PlayerPrefs::HasKey("InterstitialAdDateTime"));
    EXPECT_FALSE(PlayerPrefs::HasKey("banner_ad_revenue_sum"));
}

TEST_F(PlayerPrefsTest, FollowsTheDataFolder) {
    PlayerPrefs::SetString("k", "first folder");
    {
        ScratchFolder other(true);
        // The change of folder is noticed without a Reload, and the values cached from the first
        // folder must not show here.
        EXPECT_FALSE(PlayerPrefs::HasKey("k"));
        PlayerPrefs::SetString("k", "second folder");
    }
    engine::Paths::SetPersistentDataPath(_data.Path());
    EXPECT_EQ(PlayerPrefs::GetString("k"), "first folder");
}

TEST_F(PlayerPrefsTest, NonFiniteFloatsAreRefusedAndLogged) {
    engine::LogCapture log;
    PlayerPrefs::SetFloat("banner_ad_revenue_sum", 1.0f);
    PlayerPrefs::SetFloat("banner_ad_revenue_sum", std::numeric_limits<float>::infinity());
    // The refused value leaves the earlier one in place instead of removing the key.
    EXPECT_EQ(PlayerPrefs::GetFloat("banner_ad_revenue_sum"), 1.0f);
    EXPECT_EQ(log.CountLevel(spdlog::level::err), 1u);
}

TEST_F(PlayerPrefsTest, AnUnreadableFileIsMovedAsideLoggedAndNeverOverwritten) {
    using namespace std::chrono;
    // The time goes into the name of the file that is moved aside, so it has to stand still for
    // the test to know that name.
    engine::WallClock::SetManual(sys_days{2024y / March / 7} + 18h + 5min + 9s);
    // Some of these are not valid JSON, others are valid but not a flat object of texts and
    // numbers. 1e300 fits a double but not a float, whose largest value is about 3.4e38, and 1e400
    // fits neither.
    const std::pair<const char*, std::string> cases[] = {
        {"empty", ""},
        {"truncated", "{\"SoftCloseTimer\":\"03/07/20"},
        {"array", "[1,2]"},
        {"string", "\"text\""},
        {"boolean value", "{\"k\":true}"},
        {"nested value", "{\"k\":{\"a\":1}}"},
        {"too large for a float", "{\"k\":1e300}"},
        {"number out of range", "{\"k\":1e400}"},
        {"not UTF-8", "{\"k\":\"\xff\xfe\"}"},
        {"huge", std::string(5 << 20, ' ')},
    };
    for (const auto& [name, content] : cases) {
        SCOPED_TRACE(name);
        FileIO::WriteAtomic(PlayerPrefs::FilePath(), content);
        PlayerPrefs::Reload();
        // Capturing starts after Reload and still sees the error, because the file is only read at
        // the first access below.
        engine::LogCapture log;

        EXPECT_FALSE(PlayerPrefs::HasKey("k"));
        PlayerPrefs::SetString("after", "value");

        const auto aside = PlayerPrefs::FilePath().string() + ".corrupt-20240307T180509Z";
        ASSERT_TRUE(std::filesystem::exists(aside));
        EXPECT_EQ(FileIO::ReadAll(aside), content);
        // With the clock standing still, the next case moves its file to the same name, so this
        // one has to go first.
        std::filesystem::remove(aside);
        // The first access reports the problem, and the write after it must not report it again.
        EXPECT_EQ(log.CountLevel(spdlog::level::err), 1u);
        EXPECT_TRUE(log.AnyContains("is unreadable")) << (log.Texts().empty() ? "" : log.Texts()[0]);
        PlayerPrefs::Reload();
        EXPECT_EQ(PlayerPrefs::GetString("after"), "value");
    }
}

} // namespace
