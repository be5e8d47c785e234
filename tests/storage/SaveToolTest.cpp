/*
 * Runs the built fivefold-save program as a child process and checks its exit code, its two output
 * streams and the files it writes. The fixture gives one password to the settings of this process
 * and to the environment of the child, so that EncryptionUtility here and the tool there can read
 * each other's files. Input goes into a scratch folder that is also the child's working folder, so
 * plain file names mean the same on both sides. One test uses real saves made by the game classes.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "assets/DataManager.h"
#include "core/GameplayData.h"
#include "platform/io/Device.h"
#include "platform/io/FileIO.h"
#include "platform/io/JsonText.h"
#include "platform/io/Settings.h"
#include "storage/EncryptionUtility.h"
#include "support/ChildProcess.h"
#include "support/ScratchFolder.h"

namespace {

using engine::FileIO;
using fivefold_test::ScratchFolder;
using Tessory::Data::EncryptionUtility;

// Seventeen characters, because the tool asks for exactly that length.
constexpr const char* PASSWORD = "Tool-Test-Pass-17";
constexpr const char* SAVE = R"({"_wasTutorialShown":true,"_currentLevel":12,"_currentChapter":3,)"
                             R"("_chapterProgress":1,"_coins":675,"_intelligence":800})";

struct Result {
    int exitCode;
    std::string out;
    std::string err;
};

class SaveToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Settings::Reset();
        engine::Settings::Override(EncryptionUtility::PASSWORD_SETTING, PASSWORD);
        // Built beside the tests: <build>/tests/tests_storage and <build>/tools/save/fivefold-save.
        _tool = std::filesystem::canonical("/proc/self/exe").parent_path().parent_path() / "tools" / "save" /
                "fivefold-save";
        // A fatal failure in SetUp skips the test body, so a tool that was not built is reported
        // by its path and not by failed runs.
        ASSERT_TRUE(std::filesystem::exists(_tool)) << _tool;
    }
    void TearDown() override { engine::Settings::Reset(); }

    // The tool in the scratch folder, with p_args after its data folder option.
    Result Run(const std::vector<std::string>& p_args, const std::string& p_password = PASSWORD) {
        fivefold_test::Launch launch;
        // The option comes first, the command and its file names after it. No test here puts
        // anything into this data folder, so the password reaches the tool through its
        // environment.
        launch.arguments = {_tool.string(), "--data-dir", (_scratch / "data").string()};
        launch.arguments.insert(launch.arguments.end(), p_args.begin(), p_args.end());
        // Takes the place of an inherited variable of that name, so a password set in the
        // developer's shell does not reach the tool.
        launch.environment = {"FIVEFOLD_SAVE_PASSWORD=" + p_password};
        launch.directory = _scratch.Path();
        const auto outcome = fivefold_test::RunToEnd(launch, true);
        return {outcome.code, outcome.output, outcome.errors};
    }

    void Write(const std::string& p_name, const std::string& p_content) {
        FileIO::WriteAtomic(_scratch / p_name, p_content);
    }

    // One line on standard error, exit code 1, nothing on standard output.
    void ExpectOneErrorLine(const Result& p_result, const std::string& p_part) {
        EXPECT_EQ(p_result.exitCode, 1);
        EXPECT_TRUE(p_result.out.empty()) << p_result.out;
        // rfind with start 0 can match only at the very beginning, so this is a prefix test.
        EXPECT_EQ(p_result.err.rfind("fivefold-save: ", 0), 0u) << p_result.err;
        EXPECT_EQ(std::count(p_result.err.begin(), p_result.err.end(), '\n'), 1) << p_result.err;
        EXPECT_NE(p_result.err.find(p_part), std::string::npos) << p_result.err;
    }

    ScratchFolder _scratch;
    std::filesystem::path _tool;
};

TEST_F(SaveToolTest, ShowsPlainAndEncryptedSavesOfTheGame) {
    Write("GameplayData.qdat.dev", SAVE);
    Write("GameplayData.qdat", EncryptionUtility::EncryptString(SAVE));
    for (const char* name : {"GameplayData.qdat.dev", "GameplayData.qdat"}) {
        const Result r = Run({"show", name});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_TRUE(r.err.empty()) << r.err;
        // Stops here on bad output, because the next line dereferences the parse result.
        ASSERT_TRUE(engine::JsonText::TryParse(r.out).has_value()) << r.out;
        EXPECT_EQ(engine::JsonText::Compact(*engine::JsonText::TryParse(r.out)), SAVE); // order kept
        EXPECT_NE(r.out.find("\n  \"_coins\": 675"), std::string::npos) << r.out; // indented for reading
    }
}

TEST_F(SaveToolTest, DecryptAndEncryptRoundTripWithTheGame) {
    Write("GameplayData.qdat", EncryptionUtility::EncryptString(SAVE));
    Result r = Run({"decrypt", "GameplayData.qdat", "plain.json"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(FileIO::ReadAll(_scratch / "plain.json"), SAVE);

    // An edited, indented file comes back in the game's compact form, readable by the game.
    Write("edited.json", "{\n  \"_currentLevel\": 40,\n  \"_coins\": 5\n}\n");
    // Writes over the file that was just decrypted, so the checks below also cover replacing an
    // existing save.
    r = Run({"encrypt", "edited.json", "GameplayData.qdat"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(EncryptionUtility::DecryptString(FileIO::ReadAll(_scratch / "GameplayData.qdat")),
              R"({"_currentLevel":40,"_coins":5})");
    struct stat info {};
    ASSERT_EQ(stat((_scratch / "GameplayData.qdat").c_str(), &info), 0);
    // The mask leaves out the file type bits; 0600 lets only the owner read and write.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // Opened and saved in an editor: a line feed at the end, or spaces around.
    Write("edited.qdat", "  " + EncryptionUtility::EncryptString(SAVE) + "\r\n");
    r = Run({"show", "edited.qdat"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("\"_coins\": 675"), std::string::npos) << r.out;
}

TEST_F(SaveToolTest, BadInputGivesOneClearErrorLine) {
    Write("good.qdat", EncryptionUtility::EncryptString(SAVE));
    Write("damaged.qdat", "AAEC@@@@");
    // This one decrypts well and fails only at the JSON step, unlike the damaged file, whose @ is
    // outside the Base64 alphabet.
    Write("notjson.qdat", EncryptionUtility::EncryptString("hello, not json"));
    Write("notjson.json", "{\"_coins\":");
    Write("empty.qdat.dev", "");
    Write("binary.qdat.dev", std::string("\xff\xfe\x00\x01", 4));

    ExpectOneErrorLine(Run({"show", "missing.qdat"}), "missing.qdat");
    // The wrong password has the right 17 characters, so it gets past the length check that stops
    // "short" below.
    ExpectOneErrorLine(Run({"show", "good.qdat"}, "Wrong-Password-17"), "cannot be decrypted");
    ExpectOneErrorLine(Run({"show", "damaged.qdat"}), "cannot be decrypted");
    ExpectOneErrorLine(Run({"show", "notjson.qdat"}), "is not JSON");
    ExpectOneErrorLine(Run({"decrypt", "notjson.qdat", "out.json"}), "is not JSON");
    ExpectOneErrorLine(Run({"encrypt", "notjson.json", "out.qdat"}), "is not JSON");
    ExpectOneErrorLine(Run({"show", "empty.qdat.dev"}), "is not JSON");
    ExpectOneErrorLine(Run({"show", "binary.qdat.dev"}), "is not JSON");
    ExpectOneErrorLine(Run({"show", "good.qdat"}, "short"), "FIVEFOLD_SAVE_PASSWORD must be exactly 17");
    ExpectOneErrorLine(Run({"frobnicate", "good.qdat"}), "usage:");
    ExpectOneErrorLine(Run({"show"}), "usage:");
    Write("edited.json", SAVE);
    ExpectOneErrorLine(Run({"encrypt", "edited.json", "missing/out.qdat"}),
                       "the output folder missing does not exist");
    ExpectOneErrorLine(Run({"decrypt", "good.qdat", "missing/out.json"}),
                       "the output folder missing does not exist");
    // The failed runs must leave nothing behind: neither the missing folder nor the output files
    // named above.
    EXPECT_FALSE(std::filesystem::exists(_scratch / "missing"));
    EXPECT_FALSE(std::filesystem::exists(_scratch / "out.json"));
    EXPECT_FALSE(std::filesystem::exists(_scratch / "out.qdat"));
}

TEST_F(SaveToolTest, WorksOnFilesTheGameWritesAndWritesFilesTheGameReads) {
    using Tessory::Data::DataManager;
    using Tessory::Data::GameplayData;
    ScratchFolder game(true);
    const auto folder = game / DataManager::DATA_FOLDER;
    // Each pass completes one level on a new GameplayData, so the two files should hold the same
    // progress, and the plain one can serve as the measure for both.
    for (const auto type : {DataManager::E_EncryptType::NoEncrypt, DataManager::E_EncryptType::Encrypt}) {
        DataManager::SetEncryptType(type);
        GameplayData progress;
        progress.CompleteLevel(Tessory::Data::E_CompleteType::SecondTry); // saves
    }
    DataManager::SetEncryptType(DataManager::E_EncryptType::NoEncrypt);
    const std::string plain = FileIO::ReadAll(folder / "GameplayData.qdat.dev");
    for (const char* name : {"GameplayData.qdat.dev", "GameplayData.qdat"}) {
        const Result r = Run({"show", (folder / name).string()});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(engine::JsonText::Compact(engine::JsonText::Parse(r.out)), plain) << name;
    }

    // A support edit, encrypted by the tool, is what the game loads.
    Write("edited.json", R"({"_currentLevel":40,"_coins":9})");
    ASSERT_EQ(Run({"encrypt", "edited.json", (folder / "GameplayData.qdat").string()}).exitCode, 0);
    DataManager::SetEncryptType(DataManager::E_EncryptType::Encrypt);
    GameplayData loaded;
    const bool found = DataManager::LoadFromFile(loaded);
    // The encryption type is shared by the whole process, so it is put back before ASSERT_TRUE can
    // leave the test.
    DataManager::SetEncryptType(DataManager::E_EncryptType::NoEncrypt);
    ASSERT_TRUE(found);
    EXPECT_EQ(loaded.CurrentLevel(), 40);
    EXPECT_EQ(loaded.Coins(), 9);
}

TEST_F(SaveToolTest, AHugeFileIsRefused) {
    // 16 << 20 is 16777216, so the file is one byte over. Spaces alone are not JSON either, so
    // getting the size message shows that the size is checked before the content is parsed.
    Write("huge.qdat.dev", std::string((16 << 20) + 1, ' '));
    ExpectOneErrorLine(Run({"show", "huge.qdat.dev"}), "is larger than");
}

} // namespace
