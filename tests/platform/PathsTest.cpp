/*
 * Checks how Paths picks the data, settings and assets folders from setters, environment variables
 * and built-in defaults, and how command-line options change them. The precedence tests climb from
 * the weakest source to the strongest, with ScopedEnv objects pinning the variables they depend
 * on.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/io/Paths.h"
#include "support/ScopedEnv.h"
#include "support/ScratchFolder.h"

namespace {

using engine::Paths;
using fivefold_test::ScopedEnv;

// Resetting on both sides keeps a folder set by an earlier test out of this one, and this one's
// out of whatever runs next in the process.
class PathsTest : public ::testing::Test {
protected:
    void SetUp() override { Paths::Reset(); }
    void TearDown() override { Paths::Reset(); }
};

TEST_F(PathsTest, DataFolderFollowsSetterThenEnvironmentThenXdgThenHome) {
    ScopedEnv home("HOME", "/home/player");
    ScopedEnv xdg("XDG_DATA_HOME", std::nullopt);
    ScopedEnv dir("FIVEFOLD_DATA_DIR", std::nullopt);
    EXPECT_EQ(Paths::PersistentDataPath(), "/home/player/.local/share/fivefold");
    {
        ScopedEnv relative("XDG_DATA_HOME", "relative/dir"); // XDG says: ignore a relative one
        EXPECT_EQ(Paths::PersistentDataPath(), "/home/player/.local/share/fivefold");
    }
    ScopedEnv absolute("XDG_DATA_HOME", "/xdg");
    EXPECT_EQ(Paths::PersistentDataPath(), "/xdg/fivefold");
    // This variable names the folder itself: no "fivefold" is appended, unlike with the XDG base
    // just above.
    ScopedEnv set("FIVEFOLD_DATA_DIR", "/env/data");
    EXPECT_EQ(Paths::PersistentDataPath(), "/env/data");
    Paths::SetPersistentDataPath("/option/data");
    EXPECT_EQ(Paths::PersistentDataPath(), "/option/data");
    // Reset drops the setter's value, and the variable, still set, decides again.
    Paths::Reset();
    EXPECT_EQ(Paths::PersistentDataPath(), "/env/data");
}

TEST_F(PathsTest, UserSettingsFolderFollowsXdgThenHome) {
    ScopedEnv home("HOME", "/home/player");
    ScopedEnv xdg("XDG_CONFIG_HOME", std::nullopt);
    EXPECT_EQ(Paths::UserConfigPath(), "/home/player/.config/fivefold");
    {
        ScopedEnv relative("XDG_CONFIG_HOME", "relative/dir"); // XDG says: ignore a relative one
        EXPECT_EQ(Paths::UserConfigPath(), "/home/player/.config/fivefold");
    }
    ScopedEnv absolute("XDG_CONFIG_HOME", "/xdg/config");
    EXPECT_EQ(Paths::UserConfigPath(), "/xdg/config/fivefold");
    // The data folder's options do not move the player's settings.
    Paths::SetPersistentDataPath("/option/data");
    EXPECT_EQ(Paths::UserConfigPath(), "/xdg/config/fivefold");
}

TEST_F(PathsTest, AssetsFolderDefaultsToTheProjectData) {
    {
        ScopedEnv none("FIVEFOLD_ASSETS_DIR", std::nullopt);
        EXPECT_EQ(Paths::StreamingAssetsPath(), FIVEFOLD_SOURCE_DATA_DIR);
        // An empty variable counts as an unset one, not as an empty path.
        ScopedEnv empty("FIVEFOLD_ASSETS_DIR", "");
        EXPECT_EQ(Paths::StreamingAssetsPath(), FIVEFOLD_SOURCE_DATA_DIR);
    }
    ScopedEnv env("FIVEFOLD_ASSETS_DIR", "/env/assets");
    EXPECT_EQ(Paths::StreamingAssetsPath(), "/env/assets");
    Paths::SetStreamingAssetsPath("/option/assets");
    EXPECT_EQ(Paths::StreamingAssetsPath(), "/option/assets");
}

// FindAssets takes the path of the executable, which need not exist: only the folders around it
// are created here.
TEST_F(PathsTest, AnInstalledProgramFindsTheDataBesideItAndABuiltOneTheProjects) {
    const fivefold_test::ScratchFolder prefix;
    std::filesystem::create_directories(prefix.Path() / "usr/bin");
    std::filesystem::create_directories(prefix.Path() / "usr" / FIVEFOLD_DATA_FOLDER);
    const std::filesystem::path fromBuild = std::filesystem::path(FIVEFOLD_BUILD_DIR) / "fivefold";
    // Path equality compares spelling, not the folder on disk, so the expected side is put in
    // normal form.
    const std::filesystem::path expected = (prefix.Path() / "usr" / FIVEFOLD_DATA_FOLDER).lexically_normal();
    EXPECT_EQ(Paths::FindAssets(prefix.Path() / "usr/bin/fivefold"), expected);
    EXPECT_EQ(Paths::FindAssets(fromBuild), FIVEFOLD_SOURCE_DATA_DIR);
    // A build folder's neighbour ("build/dev2" beside "build/dev") is not inside it.
    const std::filesystem::path neighbour = std::string(FIVEFOLD_BUILD_DIR) + "2/fivefold";
    // For a program with no data beside it and outside the build folder the answer depends on the
    // machine: the installed data if that folder exists, otherwise the project's.
    const std::filesystem::path elsewhere = std::filesystem::is_directory(FIVEFOLD_INSTALL_DATA_DIR)
                                                ? FIVEFOLD_INSTALL_DATA_DIR
                                                : FIVEFOLD_SOURCE_DATA_DIR;
    EXPECT_EQ(Paths::FindAssets(neighbour), elsewhere);
    EXPECT_EQ(Paths::FindAssets(prefix.Path() / "opt/bin/fivefold"), elsewhere);
}

TEST_F(PathsTest, CommandLineOptionsAreTakenOutAndApplied) {
    const char* argv[] = {"fivefold", "show", "--data-dir", "/d", "file", "--assets=/a", "--other"};
    // Covers a value given as the next argument and one after an equals sign. The program name is
    // dropped from the rest, and an unknown option is left for the caller.
    const auto rest = Paths::ApplyCommandLine(7, argv);
    EXPECT_EQ(rest, (std::vector<std::string>{"show", "file", "--other"}));
    EXPECT_EQ(Paths::PersistentDataPath(), "/d");
    EXPECT_EQ(Paths::StreamingAssetsPath(), "/a");
}

TEST_F(PathsTest, CommandLineOptionWithoutValueIsAnError) {
    const char* trailing[] = {"fivefold", "--data-dir"};
    EXPECT_THROW(Paths::ApplyCommandLine(2, trailing), engine::PathsError);
    // Nothing after the equals sign is a missing value, not a request for an empty path.
    const char* empty[] = {"fivefold", "--assets="};
    EXPECT_THROW(Paths::ApplyCommandLine(2, empty), engine::PathsError);
}

} // namespace
