#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "assets/DataManager.h"
#include "assets/DataManagerBuilder.h"
#include "core/GameplayData.h"
#include "core/LevelsDatabaseSO.h"
#include "core/WordsDictionarySO.h"
#include "platform/io/FileIO.h"
#include "platform/io/LogCapture.h"
#include "platform/io/PlayerPrefs.h"
#include "platform/io/Settings.h"
#include "platform/scene/GameObject.h"
#include "storage/EncryptionUtility.h"
#include "support/EngineTest.h"
#include "support/ScratchFolder.h"

namespace fs = std::filesystem;
using Tessory::Data::DataManager;
using Tessory::Data::E_CompleteType;
using Tessory::Data::GameplayData;
using EncryptType = DataManager::E_EncryptType;

namespace {
class DataManagerTest : public fivefold_test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::Settings::Override("FIVEFOLD_SAVE_PASSWORD", "dev-password-0017");
        DataManager::SetEncryptType(EncryptType::NoEncrypt);
    }
    void TearDown() override {
        DataManager::SetEncryptType(EncryptType::NoEncrypt);
        engine::Settings::Reset();
        EngineTest::TearDown();
    }

    fs::path PlainFile() const { return data / "Data" / "GameplayData.qdat.dev"; }
    fs::path EncryptedFile() const { return data / "Data" / "GameplayData.qdat"; }

    // The play scene's data manager with its assets, woken by one frame.
    DataManager& BuildManager() {
        return Tessory::Data::BuildDataManager(engine::GameObject::Create("Managers"));
    }

    std::vector<fs::path> AsideFiles() const {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(data / "Data")) {
            if (entry.path().filename().string().find(".corrupt-") != std::string::npos) {
                found.push_back(entry.path());
            }
        }
        return found;
    }

    fivefold_test::ScratchFolder data{true};
};
} // namespace

TEST_F(DataManagerTest, PlainSaveIsCompactJsonInTheDataFolderForTheOwnerOnly) {
    EXPECT_FALSE(fs::exists(data / "Data"));
    GameplayData progress;
    progress.CompleteLevel(E_CompleteType::ThirdTry);
    progress.CompleteLevel(E_CompleteType::FirstTry);
    EXPECT_EQ(engine::FileIO::ReadAll(PlainFile()),
              R"({"_wasTutorialShown":false,"_currentLevel":3,"_currentChapter":1,"_chapterProgress":2,)"
              R"("_coins":500,"_intelligence":170})");
    struct stat info {};
    ASSERT_EQ(stat(PlainFile().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600);
    // Saving again replaces the file and leaves no temporary behind.
    progress.UseHint();
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(data / "Data")) {
        names.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(names, std::vector<std::string>{"GameplayData.qdat.dev"});
    EXPECT_NE(engine::FileIO::ReadAll(PlainFile()).find(R"("_coins":375)"), std::string::npos);
}

TEST_F(DataManagerTest, EncryptionModeChoosesTheFileAndItsForm) {
    GameplayData progress;
    progress.AddIntelligence(7);
    DataManager::SetEncryptType(EncryptType::Encrypt);
    GameplayData other;
    EXPECT_FALSE(DataManager::LoadFromFile(other)) << "the plain file is not seen under Encrypt";
    other.AddIntelligence(99);
    const std::string cipher = engine::FileIO::ReadAll(EncryptedFile());
    EXPECT_EQ(cipher.find("_intelligence"), std::string::npos);
    EXPECT_EQ(Tessory::Data::EncryptionUtility::DecryptString(cipher),
              R"({"_wasTutorialShown":false,"_currentLevel":1,"_currentChapter":1,"_chapterProgress":0,)"
              R"("_coins":500,"_intelligence":99})");
    GameplayData reread;
    EXPECT_TRUE(DataManager::LoadFromFile(reread));
    EXPECT_EQ(reread.Intelligence(), 99);

    DataManager::SetEncryptType(EncryptType::NoEncrypt);
    GameplayData plain;
    EXPECT_TRUE(DataManager::LoadFromFile(plain));
    EXPECT_EQ(plain.Intelligence(), 7);
}

TEST_F(DataManagerTest, UnreadableFileIsMovedAsideLoggedAndNeverOverwritten) {
    const std::string huge = "{\"_coins\":" + std::string(DataManager::MAX_FILE_BYTES + 1, '1') + "}";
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
    };
    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        fs::remove_all(data / "Data");
        fs::create_directories(data / "Data");
        engine::FileIO::WriteAtomic(PlainFile(), bytes);
        engine::LogCapture log;
        GameplayData progress;
        EXPECT_FALSE(DataManager::LoadFromFile(progress));
        EXPECT_EQ(progress.CurrentLevel(), 1);
        EXPECT_FALSE(progress.WasTutorialShown());
        EXPECT_EQ(log.CountLevel(spdlog::level::err), 1u);
        EXPECT_FALSE(fs::exists(PlainFile()));
        const auto aside = AsideFiles();
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(engine::FileIO::ReadAll(aside[0]), bytes) << "the player's bytes are kept";
        progress.SaveData();
        EXPECT_EQ(engine::FileIO::ReadAll(aside[0]), bytes);
    }
}

TEST_F(DataManagerTest, UndecryptableFileIsMovedAside) {
    DataManager::SetEncryptType(EncryptType::Encrypt);
    fs::create_directories(data / "Data");
    engine::FileIO::WriteAtomic(EncryptedFile(), "bm90IGEgY2lwaGVyIHRleHQ=");
    engine::LogCapture log;
    GameplayData progress;
    EXPECT_FALSE(DataManager::LoadFromFile(progress));
    EXPECT_EQ(AsideFiles().size(), 1u);
    EXPECT_TRUE(log.AnyContains("[DataManager] Unreadable save file GameplayData.qdat moved aside"));
}

TEST_F(DataManagerTest, CreationLoadsBeforeEveryOtherComponentAndFirstFrameForcesPlainFiles) {
    {
        GameplayData saved;
        saved.CompleteLevel(E_CompleteType::FirstTry);
    }
    struct Reader : engine::Component {
        int seenLevel = 0;
        void Awake() override { seenLevel = DataManager::GameplayData().CurrentLevel(); }
    };
    auto& reader = engine::GameObject::Create("Reader").AddComponent<Reader>();
    BuildManager();
    DataManager::SetEncryptType(EncryptType::Encrypt);
    DataManager::SetEncryptType(EncryptType::NoEncrypt);
    Frames(1);
    EXPECT_EQ(reader.seenLevel, 2);
    EXPECT_EQ(DataManager::LevelsDatabase().levelsList.size(), 1932u);
    EXPECT_TRUE(DataManager::WordsDictionary().DoesWordExist("CRANE"));

    // A manager created while Encrypt is set loads the encrypted file, then goes plain.
    engine::Engine::Reset();
    DataManager::SetEncryptType(EncryptType::Encrypt);
    BuildManager();
    Frames(1);
    EXPECT_EQ(DataManager::GameplayData().CurrentLevel(), 1);
    EXPECT_EQ(DataManager::EncryptType(), EncryptType::NoEncrypt);
}

TEST_F(DataManagerTest, ThreadedSavesLandInOrder) {
    GameplayData progress;
    for (int i = 0; i < 200; ++i) {
        progress.AddIntelligence(1); // synchronous save
        DataManager::SaveToFile(progress, true);
    }
    DataManager::DeleteFile(progress, true);
    progress.AddIntelligence(1);
    DataManager::SaveToFile(progress, true);
    GameplayData reread;
    EXPECT_TRUE(DataManager::LoadFromFile(reread)); // waits for the writer
    EXPECT_EQ(reread.Intelligence(), 201);
}

TEST_F(DataManagerTest, EraseAllLocalFilesRemovesFilesAndPreferences) {
    auto& manager = BuildManager();
    Frames(1);
    DataManager::GameplayData().AddIntelligence(3);
    engine::PlayerPrefs::SetString("SoftCloseTimer", "12/22/2026 10:00:00");
    for (int round = 0; round < 2; ++round) {
        engine::LogCapture log;
        manager.EraseAllLocalFiles();
        EXPECT_TRUE(log.Contains("[DataManager] All local files were deleted"));
        EXPECT_FALSE(fs::exists(PlainFile()));
        EXPECT_FALSE(engine::PlayerPrefs::HasKey("SoftCloseTimer"));
    }
    EXPECT_EQ(DataManager::GameplayData().Intelligence(), 3) << "memory is left as it is";
}
