/*
 * Completes a level directly on the gameplay data and restarts the world, to show that progress
 * passes from one run to the next through the data folder.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "assets/DataManager.h"
#include "core/GameplayData.h"
#include "platform/scene/SceneManager.h"
#include "support/GameWorld.h"

using Tessory::Data::DataManager;

TEST(GameWorldTest, StartsThePlaySceneAndKeepsProgressAcrossARestart) {
    fivefold_test::GameWorld world;
    world.Start();
    EXPECT_EQ(engine::SceneManager::ActiveSceneName(), "Scene_Game");
    ASSERT_NE(DataManager::Instance(), nullptr);
    EXPECT_EQ(DataManager::GameplayData().CurrentLevel(), 1);
    DataManager::GameplayData().CompleteLevel(Tessory::Data::E_CompleteType::SecondTry);

    // The test itself calls no save, so level 2 afterwards shows that completing the level or
    // restarting wrote it.
    world.Restart();
    EXPECT_EQ(DataManager::GameplayData().CurrentLevel(), 2);
    EXPECT_EQ(DataManager::GameplayData().Intelligence(), 85);
    EXPECT_TRUE(std::filesystem::exists(world.Data() / "Data" / "GameplayData.qdat.dev"));
}
