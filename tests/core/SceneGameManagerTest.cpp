/*
 * Starts a whole game and checks which screens are open when the play scene appears: the game
 * beneath the tutorial on a first start, the dashboard once the saved data says the tutorial was
 * shown. Saved data has to be on disk before Start.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/audio/AudioRecordingBackend.h"
#include "platform/scene/Time.h"
#include "screens/BoardManager.h"
#include "support/GameWorld.h"

using fivefold_test::GameWorld;
using Tessory::Managers::BoardManager;

namespace {

// The music starts on the play scene's first frame, the frame GameWorld::Start ends on.
void ExpectMusicFromTheFirstFrame(GameWorld& p_world) {
    // Compares with the current frame, so it must be called before the world runs on. A single
    // entry also rules out a second start of the music.
    const auto frames = p_world.AudioLog().PlayFrames("Background");
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0], engine::Time::frameCount());
}

TEST(SceneGameManagerTest, FirstStartOpensTheGameWithTheTutorialOverItAndLevelOneStarted) {
    GameWorld world;
    world.Start();
    EXPECT_EQ(world.OpenScreens(), (std::vector<std::string>{"GameScreen", "TutorialScreen"}));
    ASSERT_NE(BoardManager::Instance(), nullptr);
    EXPECT_EQ(BoardManager::Instance()->LevelWord().size(), 5u);
    EXPECT_EQ(BoardManager::Instance()->CurrentRow(), 0);
    ExpectMusicFromTheFirstFrame(world);
}

TEST(SceneGameManagerTest, LaterStartsOpenTheDashboard) {
    GameWorld world;
    std::filesystem::create_directories(world.Data() / "Data");
    // The temporary stream is closed at the end of this statement, so the file is complete when
    // Start reads it.
    std::ofstream(world.Data() / "Data" / "GameplayData.qdat.dev") << R"({"_wasTutorialShown":true})";
    world.Start();
    EXPECT_EQ(world.OpenScreens(), std::vector<std::string>{"DashboardScreen"});
    ExpectMusicFromTheFirstFrame(world);
}

} // namespace
