/*
 * Starts the game in a scratch world and cuts off disk writes through a FullDisk object, which
 * blocks them from its construction until Lift() or the end of its scope. While writes fail, the
 * tests compare what the game holds in memory with what the files still say; afterwards a pause or
 * a restart must bring the two together. The log shows how often a failure was reported. The last
 * test needs no full disk: it plants a saved board whose content is refused and looks for the copy
 * put aside.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "assets/DataManager.h"
#include "core/GameplayData.h"
#include "core/SavedGameSO.h"
#include "platform/io/FileIO.h"
#include "platform/io/JsonText.h"
#include "platform/loop/Engine.h"
#include "screens/BoardManager.h"
#include "support/FullDisk.h"
#include "support/GameWorld.h"

namespace fs = std::filesystem;
using fivefold_test::FullDisk;
using fivefold_test::GameWorld;
using Tessory::Data::DataManager;
using Tessory::Managers::BoardManager;

namespace {

// The real game on a disk that fills up at the worst moments: at the first start, during a
// win and during a pause. It must play on from memory and lose nothing once writes work.
class FullDiskTest : public ::testing::Test {
protected:
    fs::path File(const char* p_name) const { return world.Data() / "Data" / p_name; }
    // Parses the file on disk and not the live data, so a check sees what the next start would
    // load.
    nlohmann::ordered_json Saved(const char* p_name) const {
        return engine::JsonText::Parse(engine::FileIO::ReadAll(File(p_name)));
    }
    // Counts over the whole log of the world, so an unchanged 1 later in a test means that no
    // second error was written.
    std::size_t SaveErrors() {
        std::size_t n = 0;
        for (const auto& line : world.Log().Lines()) {
            // rfind with position 0 is a prefix test; the bool adds 0 or 1.
            n += line.level == spdlog::level::err && line.text.rfind("[DataManager] Saving failed", 0) == 0;
        }
        return n;
    }
    std::string Screens() const {
        std::string out;
        for (const std::string& name : world.OpenScreens()) {
            out += (out.empty() ? "" : ",") + name;
        }
        return out;
    }
    // A failed ASSERT here leaves this helper, not the test that called it.
    void CloseTutorial() {
        world.Seconds(0.5);
        ASSERT_TRUE(world.Tap("CloseTutorialScreenButton"));
        world.Seconds(0.5);
    }

    GameWorld world;
};

TEST_F(FullDiskTest, AFirstStartOnAFullDiskPlaysAndWritesEverythingOnceThereIsRoom) {
    // Must stand before Start(), or the first save would still find room.
    FullDisk disk;
    ASSERT_NO_THROW(world.Start());
    world.Seconds(1);
    EXPECT_EQ(Screens(), "GameScreen,TutorialScreen");
    CloseTutorial();
    EXPECT_TRUE(DataManager::GameplayData().WasTutorialShown());
    EXPECT_EQ(SaveErrors(), 1u);
    EXPECT_TRUE(world.Log().AnyContains("AnalyticsJournal::Append(): cannot write"));
    EXPECT_FALSE(fs::exists(File("GameplayData.qdat.dev")));

    disk.Lift();
    // Gives the pause a changed board to save.
    world.Type("S");
    engine::Engine::SendApplicationPause(true); // the board is saved, and with it what is owed
    engine::Engine::SendApplicationPause(false);
    EXPECT_FALSE(DataManager::HasUnsavedChanges());
    EXPECT_TRUE(world.Log().AnyContains("[DataManager] Saving works again"));
    EXPECT_EQ(Saved("GameplayData.qdat.dev")["_wasTutorialShown"], true);
    EXPECT_EQ(SaveErrors(), 1u);
}

TEST_F(FullDiskTest, AWinOnAFullDiskStillShowsTheResultAndTheNextStartHasIt) {
    world.Start();
    CloseTutorial();
    // Taken before the win, since LevelWord() answers for the next level afterwards.
    const std::string word = BoardManager::Instance()->LevelWord();
    // Typed while writes still work, so that the submission is the step that meets the full disk.
    world.Type(word);
    {
        FullDisk disk;
        ASSERT_TRUE(world.Tap("SubmitButton"));
        world.Seconds(2.5);
        EXPECT_EQ(Screens(), "ResultScreen") << "the win is not lost to the disk";
        EXPECT_EQ(DataManager::GameplayData().CurrentLevel(), 2);
        EXPECT_EQ(SaveErrors(), 1u);
        // The old files are untouched: level 1, the board of level 1 as it was.
        EXPECT_EQ(Saved("GameplayData.qdat.dev")["_currentLevel"], 1);
    }
    // Room again: the pause of a quit writes what is owed, though nothing else saves then.
    world.Restart();
    EXPECT_EQ(DataManager::GameplayData().CurrentLevel(), 2);
    EXPECT_EQ(Saved("GameplayData.qdat.dev")["_currentLevel"], 2);
    // A different word shows that level 2 was set up and the stale board of level 1 was not
    // resumed.
    EXPECT_NE(BoardManager::Instance()->LevelWord(), word);
}

TEST_F(FullDiskTest, APauseOnAFullDiskKeepsTheOldBoardAndTheNextPauseSavesTheNewOne) {
    world.Start();
    CloseTutorial();
    world.Type("ST");
    engine::Engine::SendApplicationPause(true);
    engine::Engine::SendApplicationPause(false);
    // The board with "ST" is the last good save; the failed pauses below must leave these bytes as
    // they are.
    const std::string before = engine::FileIO::ReadAll(File("SavedGameSO.qdat.dev"));
    world.Type("AR");
    {
        FullDisk disk;
        engine::Engine::SendApplicationPause(true);
        engine::Engine::SendApplicationPause(false);
        world.Frames(2);
        EXPECT_EQ(engine::FileIO::ReadAll(File("SavedGameSO.qdat.dev")), before) << "never torn";
        EXPECT_EQ(SaveErrors(), 1u);
        // Changes the board again, so the second pause has a new state that it fails to write.
        world.Type("E");
        engine::Engine::SendApplicationPause(true);
        engine::Engine::SendApplicationPause(false);
        EXPECT_EQ(SaveErrors(), 1u) << "logged once while the disk stays full";
    }
    world.Restart(); // its pause saves
    const auto& rows = DataManager::SavedGame().boardStatus->rowsData;
    // "ST", "AR" and "E" fill one row that was not submitted, hence a single row reading "STARE".
    ASSERT_EQ(rows.size(), 1u);
    std::string letters;
    for (const auto& letter : rows[0].wordData) {
        letters += letter.letterString;
    }
    EXPECT_EQ(letters, "STARE");
    // A write that failed halfway must not leave its temporary file behind.
    for (const auto& entry : fs::directory_iterator(world.Data() / "Data")) {
        EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << entry.path();
    }
}

TEST_F(FullDiskTest, ASavedBoardRejectedForItsContentIsKeptAsideAndTheLevelStartsFresh) {
    // Well-formed JSON, so it gets past the parser and is turned down for what it says.
    const std::string bytes =
        R"({"levelWord":"crane","hintStatus":[{"isHint":false},{"isHint":false},{"isHint":false},)"
        R"({"isHint":false},{"isHint":false}],"boardStatus":{"rowsData":[{"wordData":[)"
        R"({"letterString":"S","letterCode":11}]}]}})";
    engine::FileIO::WriteAtomic(File("SavedGameSO.qdat.dev"), bytes);
    world.Start();
    CloseTutorial();
    world.Type("ST");
    engine::Engine::SendApplicationPause(true);
    // Had the saved "S" been resumed, the word would read "SST".
    EXPECT_EQ(BoardManager::Instance()->CurrentWord(), "ST");
    std::size_t aside = 0;
    for (const auto& entry : fs::directory_iterator(world.Data() / "Data")) {
        if (entry.path().filename().string().rfind("SavedGameSO.qdat.dev.corrupt-", 0) == 0) {
            ++aside;
            EXPECT_EQ(engine::FileIO::ReadAll(entry.path()), bytes);
        }
    }
    EXPECT_EQ(aside, 1u);
    // The pause wrote the new board under the usual name, which the rejected file no longer holds.
    EXPECT_NE(engine::FileIO::ReadAll(File("SavedGameSO.qdat.dev")), bytes);
}

} // namespace
