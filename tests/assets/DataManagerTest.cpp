/*
 * Exercises saving and loading through DataManager against real files: a record goes out as JSON,
 * comes back through LoadFromFile, and a file that fails to load is moved aside. Records such as
 * GameplayData save themselves when they change, so many tests write a file just by changing a
 * value. Tests that need the scene's manager call BuildManager, run one frame, and call
 * FinishLoading where the word list must be taken in. The encryption mode, the settings and the
 * streaming assets path are static state shared between tests, so whoever changes one has to put
 * it back. Log captures are opened after the setup whose messages should not count.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "assets/DataManager.h"
#include "assets/DataManagerBuilder.h"
#include "core/GameplayData.h"
#include "core/LevelsDatabaseSO.h"
#include "core/SavedGameSO.h"
#include "core/WordsDictionarySO.h"
#include "platform/io/FileIO.h"
#include "platform/io/LogCapture.h"
#include "platform/io/Paths.h"
#include "platform/io/PlayerPrefs.h"
#include "platform/io/Settings.h"
#include "platform/scene/GameObject.h"
#include "storage/EncryptionUtility.h"
#include "support/EngineTest.h"
#include "support/FullDisk.h"
#include "support/ScratchFolder.h"

namespace fs = std::filesystem;
using Tessory::Data::DataManager;
using Tessory::Data::E_CompleteType;
using Tessory::Data::GameplayData;
using Tessory::Data::WordsDictionarySO;
using EncryptType = DataManager::E_EncryptType;

namespace {
// Gives the tests a data folder of their own and a known starting mode, NoEncrypt, on top of the
// engine fixture.
class DataManagerTest : public fivefold_test::EngineTest {
protected:
    // The base fixture goes first here and last in TearDown, so the settings and the mode are
    // changed while the engine fixture is set up.
    void SetUp() override {
        EngineTest::SetUp();
        engine::Settings::Override("FIVEFOLD_SAVE_PASSWORD", "dev-password-0017");
        DataManager::SetEncryptType(EncryptType::NoEncrypt);
    }
    void TearDown() override {
        // The mode is static and would carry over into the next test, for example after a test
        // that ends under Encrypt.
        DataManager::SetEncryptType(EncryptType::NoEncrypt);
        engine::Settings::Reset();
        EngineTest::TearDown();
    }

    // The two modes use different names in the same folder: the plain file carries an extra .dev
    // ending, so both can exist side by side.
    fs::path PlainFile() const { return data / "Data" / "GameplayData.qdat.dev"; }
    fs::path EncryptedFile() const { return data / "Data" / "GameplayData.qdat"; }

    // The play scene's data manager with its assets, woken by one frame.
    DataManager& BuildManager() {
        return Tessory::Data::BuildDataManager(engine::GameObject::Create("Managers"));
    }

    // Finds the files DataManager has moved aside by the ".corrupt-" in their names. The Data
    // folder must exist, because directory_iterator throws on a missing one.
    std::vector<fs::path> AsideFiles() const {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(data / "Data")) {
            if (entry.path().filename().string().find(".corrupt-") != std::string::npos) {
                found.push_back(entry.path());
            }
        }
        return found;
    }

    // As a member of the fixture it is built before SetUp and destroyed after TearDown, so the
    // folder is there for the whole test.
    fivefold_test::ScratchFolder data{true};
};
} // namespace

TEST_F(DataManagerTest, PlainSaveIsCompactJsonInTheDataFolderForTheOwnerOnly) {
    // Nothing has been saved yet: the first save has to create the folder itself.
    EXPECT_FALSE(fs::exists(data / "Data"));
    GameplayData progress;
    progress.CompleteLevel(E_CompleteType::ThirdTry);
    progress.CompleteLevel(E_CompleteType::FirstTry);
    // Compared as a whole string, so field order and the lack of spaces count too. Two wins take
    // the level from 1 to 3 and the chapter progress from 0 to 2; the coins stay at their starting
    // 500.
    EXPECT_EQ(engine::FileIO::ReadAll(PlainFile()),
              R"({"_wasTutorialShown":false,"_currentLevel":3,"_currentChapter":1,"_chapterProgress":2,)"
              R"("_coins":500,"_intelligence":170})");
    struct stat info {};
    ASSERT_EQ(stat(PlainFile().c_str(), &info), 0);
    // The mask keeps the nine permission bits and drops the file type that st_mode also holds.
    // 0600 is read and write for the owner and nothing for group or others.
    EXPECT_EQ(info.st_mode & 0777, 0600);
    // Saving again replaces the file and leaves no temporary behind.
    progress.UseHint();
    // The whole folder is listed rather than one path checked, so a leftover under whatever name
    // would show up as a second entry.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(data / "Data")) {
        names.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(names, std::vector<std::string>{"GameplayData.qdat.dev"});
    // The hint costs 125 coins: 500 - 125 = 375.
    EXPECT_NE(engine::FileIO::ReadAll(PlainFile()).find(R"("_coins":375)"), std::string::npos);
}

TEST_F(DataManagerTest, EncryptionModeChoosesTheFileAndItsForm) {
    GameplayData progress;
    // Changing the value saves it, so the plain file now holds 7.
    progress.AddIntelligence(7);
    DataManager::SetEncryptType(EncryptType::Encrypt);
    GameplayData other;
    EXPECT_FALSE(DataManager::LoadFromFile(other)) << "the plain file is not seen under Encrypt";
    // The failed load left this record at its defaults, so the encrypted file gets 0 + 99 = 99 and
    // nothing of the plain file's 7.
    other.AddIntelligence(99);
    const std::string cipher = engine::FileIO::ReadAll(EncryptedFile());
    EXPECT_EQ(cipher.find("_intelligence"), std::string::npos);
    // Once decrypted, the text has the same compact form as a plain save; the mode changes the
    // wrapping and the file name, not the JSON.
    EXPECT_EQ(Tessory::Data::EncryptionUtility::DecryptString(cipher),
              R"({"_wasTutorialShown":false,"_currentLevel":1,"_currentChapter":1,"_chapterProgress":0,)"
              R"("_coins":500,"_intelligence":99})");
    GameplayData reread;
    EXPECT_TRUE(DataManager::LoadFromFile(reread));
    EXPECT_EQ(reread.Intelligence(), 99);

    // Back in plain mode the first file still holds 7, which shows that the save under Encrypt did
    // not touch it.
    DataManager::SetEncryptType(EncryptType::NoEncrypt);
    GameplayData plain;
    EXPECT_TRUE(DataManager::LoadFromFile(plain));
    EXPECT_EQ(plain.Intelligence(), 7);
}

TEST_F(DataManagerTest, UnreadableFileIsMovedAsideLoggedAndNeverOverwritten) {
    // The digits alone are one byte over the limit; with the ten characters before them and the
    // closing brace the file is MAX_FILE_BYTES + 12 bytes long.
    const std::string huge = "{\"_coins\":" + std::string(DataManager::MAX_FILE_BYTES + 1, '1') + "}";
    // Some cases carry good values beside the bad part, such as level 9 after the wrong bool or
    // level 4 beside the bad bytes. They check that a rejected file leaves no part of itself in
    // the record.
    const std::pair<const char*, std::string> cases[] = {
        {"empty", ""},
        {"truncated", R"({"_wasTutorialShown":true,"_currentLevel":)"},
        {"array", "[1,2,3]"},
        {"string", R"("GameplayData")"},
        {"number where a bool belongs", R"({"_wasTutorialShown":1,"_currentLevel":9})"},
        {"not UTF-8", "{\"_currentLevel\":4,\"x\":\"\xff\xfe\"}"},
        {"huge", huge},
        {"number out of range", R"({"_coins":1e400})"},
        {"nested too deep", std::string(10000, '[') + std::string(10000, ']')},
        // Well-formed, but no game can reach these: a win would overflow or the board break.
        {"level at the int limit", R"({"_currentLevel":2147483647})"},
        {"negative level", R"({"_currentLevel":-3})"},
        {"chapter 0", R"({"_currentChapter":0})"},
        {"chapter progress 99", R"({"_chapterProgress":99})"},
        {"negative coins", R"({"_coins":-1})"},
        {"coins at the int limit", R"({"_coins":2147483647})"},
        {"intelligence at the int limit", R"({"_intelligence":2147483647})"},
    };
    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        // Clears the file moved aside by the case before; otherwise the count of one below would
        // fail from the second case on.
        fs::remove_all(data / "Data");
        fs::create_directories(data / "Data");
        engine::FileIO::WriteAtomic(PlainFile(), bytes);
        engine::LogCapture log;
        GameplayData progress;
        EXPECT_FALSE(DataManager::LoadFromFile(progress));
        // Level 1 and an unseen tutorial are the defaults, expected even where the bytes named
        // other values.
        EXPECT_EQ(progress.CurrentLevel(), 1);
        EXPECT_FALSE(progress.WasTutorialShown());
        EXPECT_EQ(log.CountLevel(spdlog::level::err), 1u);
        EXPECT_FALSE(fs::exists(PlainFile()));
        const auto aside = AsideFiles();
        // An assertion rather than an expectation, because the next check indexes aside[0].
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(engine::FileIO::ReadAll(aside[0]), bytes) << "the player's bytes are kept";
        // The save puts a new file under the normal name, and the bytes set aside must survive
        // that as well.
        progress.SaveData();
        EXPECT_EQ(engine::FileIO::ReadAll(aside[0]), bytes);
    }
}

TEST_F(DataManagerTest, SavedBoardOutsideTheLimitsIsMovedAsideAndTheRecordKeepsItsDefaults) {
    // Builds a saved board as JSON from a word and its rows. The rows are pasted in unchecked, so
    // the caller supplies the commas between them, and an empty string gives an empty row list.
    const auto board = [](const std::string& p_word, const std::string& p_rows) {
        return R"({"levelWord":")" + p_word +
               R"(","hintStatus":[{"isHint":false},{"isHint":false},{"isHint":false},{"isHint":false},)"
               R"({"isHint":false}],"boardStatus":{"rowsData":[)" +
               p_rows + "]}}";
    };
    // One valid row, the base for the cases below. It pairs S with code 11, which is why Q with
    // code 11 counts as a disagreement.
    const std::string stare = R"({"wordData":[{"letterString":"S","letterCode":11},{"letterString":"T",)"
                              R"("letterCode":4},{"letterString":"A","letterCode":10},{"letterString":"R",)"
                              R"("letterCode":3},{"letterString":"E","letterCode":2}]})";
    // One row plus six more makes seven, one of the limits under test.
    std::string sevenRows = stare;
    for (int i = 0; i < 6; ++i) {
        sevenRows += "," + stare;
    }
    std::string nineLetters = R"({"wordData":[)";
    for (int i = 0; i < 9; ++i) {
        // The comma goes before every letter but the first. Each letter is a valid pair by itself,
        // so the length of the row is what is wrong.
        nineLetters += std::string(i ? "," : "") + R"({"letterString":"S","letterCode":11})";
    }
    nineLetters += "]}";
    const std::pair<const char*, std::string> cases[] = {
        {"lower-case word", board("crane", stare)},
        {"seven rows", board("CRANE", sevenRows)},
        {"a code that is no letter key",
         board("CRANE", R"({"wordData":[{"letterString":"S","letterCode":99}]})")},
        {"letter and code disagree",
         board("CRANE", R"({"wordData":[{"letterString":"Q","letterCode":11}]})")},
        {"a row of nine letters", board("CRANE", nineLetters)},
    };
    const fs::path file = data / "Data" / "SavedGameSO.qdat.dev";
    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        fs::remove_all(data / "Data");
        engine::FileIO::WriteAtomic(file, bytes);
        engine::LogCapture log;
        Tessory::Data::SavedGameSO saved;
        EXPECT_FALSE(DataManager::LoadFromFile(saved));
        // A rejected board counts as no saved game at all, not as a partly filled one.
        EXPECT_FALSE(saved.Exists()) << "the level starts fresh";
        EXPECT_EQ(saved.levelWord, "");
        EXPECT_EQ(log.CountLevel(spdlog::level::err), 1u);
        EXPECT_TRUE(log.AnyContains("[DataManager] Unreadable save file SavedGameSO.qdat.dev moved aside"));
        const auto aside = AsideFiles();
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(engine::FileIO::ReadAll(aside[0]), bytes);
    }
    // A cleared record (a won level) is no damage.
    engine::FileIO::WriteAtomic(file, board("lower", ""));
    Tessory::Data::SavedGameSO cleared;
    // This word is lower case like the first rejected case, but there it came with a row. With an
    // empty row list the record is accepted.
    EXPECT_TRUE(DataManager::LoadFromFile(cleared));
}

// Every file the game writes crash-safely, in the form a killed write leaves it.
TEST_F(DataManagerTest, StartRemovesTemporaryFilesLeftByKilledWritesOfEveryFile) {
    // The flag says whether the file must be gone after the start. A match needs a known file
    // name, the right folder and something after ".tmp-": prefs.json counts in the data folder
    // itself but not under Data. Encrypted names are cleared too, although the mode is plain.
    const std::pair<const char*, bool> cases[] = {
        {"Data/GameplayData.qdat.dev.tmp-4242-1", true},
        {"Data/SavedGameSO.qdat.dev.tmp-9f3c2a11d0e4b7c8", true},
        {"Data/SavedGameSO.qdat.dev.tmp-0000000000000001", true},
        {"Data/OfflineRequestsQueueSO.qdat.dev.tmp-9f3c2a11d0e4b7c8", true},
        {"Data/UserDataSO.qdat.tmp-17-3", true},
        {"Data/StatisticsData.qdat.dev.tmp-9f3c2a11d0e4b7c8", true},
        {"Data/DailyPuzzleSO.qdat.dev.tmp-9f3c2a11d0e4b7c8", true},
        {"Data/DailyPuzzleSO.qdat.tmp-9f3c2a11d0e4b7c8", true},
        {"prefs.json.tmp-9f3c2a11d0e4b7c8", true},
        {"device-id.tmp-9f3c2a11d0e4b7c8", true},
        // Not the game's: kept.
        {"Data/notes.tmp-1", false},
        {"Data/GameplayData.qdat.dev.tmp-", false},
        {"notes.json.tmp-9f3c2a11d0e4b7c8", false},
        {"Data/prefs.json.tmp-9f3c2a11d0e4b7c8", false},
    };
    fs::create_directories(data / "Data");
    for (const auto& [name, _] : cases) {
        engine::FileIO::WriteAtomic(data / name, "{\"_coins\":");
    }
    engine::LogCapture log;
    BuildManager();
    // The cleanup has to be done by the end of the manager's first frame.
    Frames(1);
    for (const auto& [name, removed] : cases) {
        EXPECT_EQ(fs::exists(data / name), !removed) << name;
    }
    // The count is per target file: the table holds two temporaries for SavedGameSO.qdat.dev, and
    // they share one line.
    EXPECT_TRUE(log.Contains(
        spdlog::level::info,
        "[DataManager] Removed 2 temporary files left by an interrupted save of SavedGameSO.qdat.dev"));
    EXPECT_TRUE(
        log.Contains(spdlog::level::info,
                     "[DataManager] Removed 1 temporary files left by an interrupted save of prefs.json"));
}

TEST_F(DataManagerTest, AFailedSaveIsLoggedOnceOwedAndWrittenByTheNextSave) {
    auto& manager = BuildManager();
    Frames(1);
    engine::LogCapture log;
    {
        // Writes fail until this object goes out of scope at the end of the block.
        fivefold_test::FullDisk disk;
        DataManager::GameplayData().AddIntelligence(5);
        DataManager::GameplayData().AddIntelligence(5);
        DataManager::SaveToFile(DataManager::GameplayData(), true); // the writer thread fails too
        EXPECT_TRUE(DataManager::HasUnsavedChanges());
    }
    // Three saves failed, two direct and one on the writer thread, but a run of failures is
    // reported once.
    EXPECT_EQ(log.CountLevel(spdlog::level::err), 1u);
    EXPECT_TRUE(
        log.AnyContains("[DataManager] Saving failed; the game goes on and the next save writes it again"));
    EXPECT_FALSE(fs::exists(PlainFile())) << "nothing half-written";

    // Another asset's save writes what is owed as well.
    DataManager::SavedGame().SaveData();
    EXPECT_FALSE(DataManager::HasUnsavedChanges());
    // The message names the owed file as well as the one whose save brought the recovery.
    EXPECT_TRUE(log.Contains(
        spdlog::level::info,
        "[DataManager] Saving works again: GameplayData.qdat.dev, SavedGameSO.qdat.dev written"));
    GameplayData reread;
    EXPECT_TRUE(DataManager::LoadFromFile(reread));
    // Both additions stayed in memory while the disk was full, so the late write carries 5 + 5 =
    // 10.
    EXPECT_EQ(reread.Intelligence(), 10);
    EXPECT_EQ(log.CountLevel(spdlog::level::err), 1u);
    (void)manager;
}

TEST_F(DataManagerTest, ADictionaryWithoutAPlayableWordIsAnError) {
    const fs::path assets = engine::Paths::StreamingAssetsPath();
    // The second list has lines but no usable word: one contains a digit, one is empty and one has
    // seven letters.
    for (const std::string& content : {std::string(), std::string("cr4ne\n\nTOOLONG\n")}) {
        SCOPED_TRACE(content);
        fivefold_test::ScratchFolder broken;
        engine::FileIO::WriteAtomic(broken / "LevelsDatabase" / "English.txt", "CRANE\n");
        engine::FileIO::WriteAtomic(broken / "WordsDatabase" / "English.txt", content);
        engine::Paths::SetStreamingAssetsPath(broken.Path());
        engine::LogCapture log;
        BuildManager();
        Frames(1);
        DataManager::FinishLoading(); // what the loop does after the first frame
        // The path is static, so it is restored as soon as loading is finished; the block after
        // the loop needs the shipped lists.
        engine::Paths::SetStreamingAssetsPath(assets);
        EXPECT_TRUE(log.Contains(spdlog::level::err,
                                 "[DataManager] The dictionary \"English\" holds no word of "
                                 "five letters A to Z; only the level words are accepted as "
                                 "guesses"));
        // Drops this round's manager before the next round builds its own.
        engine::Engine::Reset();
    }
    engine::LogCapture log;
    BuildManager();
    Frames(1);
    DataManager::FinishLoading();
    EXPECT_EQ(log.CountLevel(spdlog::level::err), 0u) << "the shipped lists are fine";
}

// The dictionary is read beside the first frame: a guess asked before it is taken in waits
// for it and is judged against the whole file, odd lines included.
TEST_F(DataManagerTest, AGuessBeforeTheDictionaryIsTakenInIsJudgedAgainstTheWholeFile) {
    const fs::path assets = engine::Paths::StreamingAssetsPath();
    fivefold_test::ScratchFolder folder;
    engine::FileIO::WriteAtomic(folder / "LevelsDatabase" / "English.txt", "CRANE\n");
    // Five lines, each odd in its own way: lower case, mixed case, empty, with a space inside, and
    // with a carriage return.
    engine::FileIO::WriteAtomic(folder / "WordsDatabase" / "English.txt", "crane\nSpeed\n\nab c\nZZZZZ\r\n");
    engine::Paths::SetStreamingAssetsPath(folder.Path());
    {
        engine::LogCapture log;
        BuildManager();
        Frames(1); // the manager wakes; the loop takes the list in only after this frame
        const WordsDictionarySO& dictionary = DataManager::WordsDictionary();
        // Entries are upper-cased and lose their carriage return on loading, but the guess is
        // compared as given: SPEED is found and SPEEd is not. The empty guess matches the empty
        // line.
        for (const auto& [word, exists] : std::vector<std::pair<std::string, bool>>{{"SPEED", true},
                                                                                    {"CRANE", true},
                                                                                    {"ZZZZZ", true},
                                                                                    {"AB C", true},
                                                                                    {"", true},
                                                                                    {"SPEEd", false},
                                                                                    {"CRANES", false},
                                                                                    {"ABIDE", false}}) {
            EXPECT_EQ(dictionary.DoesWordExist(word), exists) << '"' << word << '"';
        }
        // The empty line counts as an entry, while the newline ending the file does not add a
        // sixth.
        EXPECT_EQ(dictionary.WordsDatabase().size(), 5u);
        DataManager::FinishLoading();
        EXPECT_EQ(log.CountLevel(spdlog::level::err), 0u);
    }
    engine::Engine::Reset();

    // A dictionary that cannot be read is reported when it is taken in; guesses find nothing.
    fs::remove(folder / "WordsDatabase" / "English.txt");
    engine::LogCapture log;
    BuildManager();
    Frames(1);
    // The guess itself makes the list be taken in, so the read error is already logged before
    // FinishLoading runs.
    EXPECT_FALSE(DataManager::WordsDictionary().DoesWordExist("SPEED"));
    EXPECT_TRUE(log.AnyContains("[DataManager] Word list not loaded"));
    DataManager::FinishLoading();
    EXPECT_EQ(log.CountLevel(spdlog::level::err), 2u) << "not loaded, and no playable word";
    engine::Paths::SetStreamingAssetsPath(assets);
}

TEST_F(DataManagerTest, UndecryptableFileIsMovedAside) {
    DataManager::SetEncryptType(EncryptType::Encrypt);
    fs::create_directories(data / "Data");
    engine::FileIO::WriteAtomic(EncryptedFile(), "bm90IGEgY2lwaGVyIHRleHQ=");
    engine::LogCapture log;
    GameplayData progress;
    // A failed decryption ends like malformed JSON: the load returns false and the file is moved
    // aside, with no exception reaching the caller.
    EXPECT_FALSE(DataManager::LoadFromFile(progress));
    EXPECT_EQ(AsideFiles().size(), 1u);
    EXPECT_TRUE(log.AnyContains("[DataManager] Unreadable save file GameplayData.qdat moved aside"));
}

TEST_F(DataManagerTest, CreationLoadsBeforeEveryOtherComponentAndFirstFrameForcesPlainFiles) {
    {
        GameplayData saved;
        saved.CompleteLevel(E_CompleteType::FirstTry);
    }
    // Stands for a component that reads the game data in its own Awake, and records what it saw
    // there.
    struct Reader : engine::Component {
        int seenLevel = 0;
        void Awake() override { seenLevel = DataManager::GameplayData().CurrentLevel(); }
    };
    // Created before the manager on purpose: creation order alone would not guarantee that the
    // data is loaded when this Awake runs.
    auto& reader = engine::GameObject::Create("Reader").AddComponent<Reader>();
    BuildManager();
    DataManager::SetEncryptType(EncryptType::Encrypt);
    DataManager::SetEncryptType(EncryptType::NoEncrypt);
    Frames(1);
    // Level 2 comes from the file saved above; 1 would mean that the reader saw the defaults.
    EXPECT_EQ(reader.seenLevel, 2);
    EXPECT_EQ(DataManager::LevelsDatabase().levelsList.size(), 1932u);
    EXPECT_TRUE(DataManager::WordsDictionary().DoesWordExist("CRANE"));

    // A manager created while Encrypt is set loads the encrypted file, then goes plain.
    engine::Engine::Reset();
    DataManager::SetEncryptType(EncryptType::Encrypt);
    BuildManager();
    Frames(1);
    // The plain file still says level 2, but no encrypted file was written, so the default 1 shows
    // which name was looked for.
    EXPECT_EQ(DataManager::GameplayData().CurrentLevel(), 1);
    EXPECT_EQ(DataManager::EncryptType(), EncryptType::NoEncrypt);
}

TEST_F(DataManagerTest, ThreadedSavesLandInOrder) {
    GameplayData progress;
    // Mixes direct and queued writes of the same file, so a queued write that lands late would put
    // an older value back.
    for (int i = 0; i < 200; ++i) {
        progress.AddIntelligence(1); // synchronous save
        DataManager::SaveToFile(progress, true);
    }
    // The delete is queued too. If it ran after the saves that follow, the file would be missing
    // and the load below would fail.
    DataManager::DeleteFile(progress, true);
    progress.AddIntelligence(1);
    DataManager::SaveToFile(progress, true);
    GameplayData reread;
    EXPECT_TRUE(DataManager::LoadFromFile(reread)); // waits for the writer
    // Deleting the file leaves the record in memory at 200, and the last addition makes it 201.
    EXPECT_EQ(reread.Intelligence(), 201);
}

TEST_F(DataManagerTest, EraseAllLocalFilesRemovesFilesAndPreferences) {
    auto& manager = BuildManager();
    Frames(1);
    DataManager::GameplayData().AddIntelligence(3);
    engine::PlayerPrefs::SetString("SoftCloseTimer", "12/22/2026 10:00:00");
    // The second round finds neither file nor preference, and erasing must still succeed and log
    // the same line.
    for (int round = 0; round < 2; ++round) {
        engine::LogCapture log;
        manager.EraseAllLocalFiles();
        EXPECT_TRUE(log.Contains("[DataManager] All local files were deleted"));
        EXPECT_FALSE(fs::exists(PlainFile()));
        EXPECT_FALSE(engine::PlayerPrefs::HasKey("SoftCloseTimer"));
    }
    // Erasing does not reset the loaded record, so a later save would write the old progress to
    // disk again.
    EXPECT_EQ(DataManager::GameplayData().Intelligence(), 3) << "memory is left as it is";
}
