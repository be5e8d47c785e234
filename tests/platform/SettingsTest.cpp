/*
 * Checks where a setting's value comes from, which values are refused and how loudly. The fixture
 * writes JSON into three scratch folders, Settings::Load merges them, and the typed reads then
 * show the winner. Settings keeps its state in static functions, so the tests share it and must
 * clear overrides between them. A fault in the assets or data file, the environment or an override
 * throws SettingsError, while a fault in the user file is only logged and that file skipped.
 */
#include <gtest/gtest.h>

#include "platform/io/FileIO.h"
#include "platform/io/LogCapture.h"
#include "platform/io/Settings.h"
#include "support/ScopedEnv.h"
#include "support/ScratchFolder.h"

namespace {

using engine::FileIO;
using engine::Settings;
using engine::SettingsError;
using fivefold_test::ScopedEnv;
using fivefold_test::ScratchFolder;

class SettingsTest : public ::testing::Test {
protected:
    // Reset drops overrides but keeps what was loaded. Running it before and after a test keeps an
    // override from reaching the next one; loaded values are replaced by the next Load.
    void SetUp() override { Settings::Reset(); }
    void TearDown() override { Settings::Reset(); }

    void WriteAssets(const std::string& p_json) {
        // The assets file has its own subfolder and name, while the user and data files are both
        // called settings.json and differ only by folder.
        FileIO::WriteAtomic(_assets / "config" / "fivefold.json", p_json);
    }
    void WriteData(const std::string& p_json) { FileIO::WriteAtomic(_data / "settings.json", p_json); }
    void WriteUser(const std::string& p_json) { FileIO::WriteAtomic(_user / "settings.json", p_json); }
    // The argument order is not the order of precedence: the data folder is passed before the user
    // folder, yet both override assets and data overrides user.
    void Load() { Settings::Load(_assets.Path(), _data.Path(), _user.Path()); }

    // The message of the SettingsError that Load throws, or "" if it does not.
    std::string LoadError() {
        // Only SettingsError becomes text. Another exception leaves the helper and fails the test,
        // so a wrong exception type cannot pass for a refusal.
        try {
            Load();
        } catch (const SettingsError& e) {
            return e.what();
        }
        return "";
    }

    ScratchFolder _assets;
    ScratchFolder _data;
    ScratchFolder _user;
    engine::LogCapture _quiet; // a missing file logs a warning
};

TEST_F(SettingsTest, SourcesAreLayeredAssetsThenUserFileThenDataFileThenEnvironmentThenOverride) {
    // Each letter is set in one more source than the letter before it: A in assets only, B also in
    // user, up to E in all of them. Whichever value is read therefore beat every source below it.
    WriteAssets(R"({"FIVEFOLD_X_A":"assets","FIVEFOLD_X_B":"assets","FIVEFOLD_X_C":"assets",
                    "FIVEFOLD_X_D":"assets","FIVEFOLD_X_E":"assets"})");
    WriteUser(R"({"FIVEFOLD_X_B":"user","FIVEFOLD_X_C":"user","FIVEFOLD_X_D":"user","FIVEFOLD_X_E":"user"})");
    WriteData(R"({"FIVEFOLD_X_C":"data","FIVEFOLD_X_D":"data","FIVEFOLD_X_E":"data"})");
    ScopedEnv d("FIVEFOLD_X_D", "env");
    ScopedEnv e("FIVEFOLD_X_E", "env");
    ScopedEnv empty("FIVEFOLD_X_C", ""); // an empty variable counts as unset
    Load();
    Settings::Override("FIVEFOLD_X_E", "override");
    EXPECT_EQ(Settings::Text("FIVEFOLD_X_A"), "assets");
    EXPECT_EQ(Settings::Text("FIVEFOLD_X_B"), "user");
    EXPECT_EQ(Settings::Text("FIVEFOLD_X_C"), "data");
    EXPECT_EQ(Settings::Text("FIVEFOLD_X_D"), "env");
    EXPECT_EQ(Settings::Text("FIVEFOLD_X_E"), "override");
    EXPECT_FALSE(Settings::Find("FIVEFOLD_X_NONE").has_value());
    EXPECT_EQ(Settings::Text("FIVEFOLD_X_NONE", "default"), "default");
    Settings::Reset(); // drops the override only
    // With the override gone the environment value shows again, so overriding hides the lower
    // layers and does not overwrite them.
    EXPECT_EQ(Settings::Text("FIVEFOLD_X_E"), "env");
    EXPECT_EQ(Settings::Text("FIVEFOLD_X_A"), "assets");
    // Without a user folder (the tools' and tests' own loads) that layer is simply absent.
    Settings::Load(_assets.Path(), _data.Path());
    EXPECT_EQ(Settings::Text("FIVEFOLD_X_B"), "assets");
}

// A player's typo never keeps the game from starting: the whole file is left out (a half-read
// file could pair a host with the wrong port), said once with the reason, and the shipped
// settings hold.
TEST_F(SettingsTest, AUserFileWithAnythingWrongIsLeftOutWholeWithOneErrorLine) {
    WriteAssets(R"({"FIVEFOLD_SERVER_HOST":"shipped.example","FIVEFOLD_SERVER_PORT":8443})");
    // The first two rows pair a good host with a bad port. Reading back shipped.example shows that
    // the good half was not kept. The last row is 2 MiB of blanks, refused like the others.
    const std::pair<std::string, std::string> cases[] = {
        {R"({"FIVEFOLD_SERVER_HOST":"mine.example","FIVEFOLD_SERVER_PORT":70000})",
         "FIVEFOLD_SERVER_PORT must be a whole number from 1 to 65535"},
        {R"({"FIVEFOLD_SERVER_HOST":"mine.example","FIVEFOLD_SERVER_PORT":"9443"})",
         "FIVEFOLD_SERVER_PORT must be a number"},
        {R"({"FIVEFOLD_SERVER_HOST":"mine.example",})", "is not valid JSON"},
        {R"(["FIVEFOLD_SERVER_HOST","mine.example"])", "must hold a JSON object"},
        {"", "is not valid JSON"},
        {std::string(2 << 20, ' '), "settings.json"},
    };
    for (const auto& [content, reason] : cases) {
        // Cut to 60 characters so that a failure in the 2 MiB case does not flood the output.
        SCOPED_TRACE(content.substr(0, 60));
        WriteUser(content);
        // Opened after the file is written and before Load, so the single line counted below comes
        // from the load.
        engine::LogCapture log;
        EXPECT_EQ(LoadError(), "");
        EXPECT_EQ(Settings::Text("FIVEFOLD_SERVER_HOST"), "shipped.example");
        EXPECT_EQ(Settings::Int("FIVEFOLD_SERVER_PORT", 0), 8443);
        const auto lines = log.Texts();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(log.CountLevel(spdlog::level::err), 1u);
        const std::string file = (_user / "settings.json").string();
        // rfind with position 0 finds a match only at the very start, so this asks whether the
        // line begins with the prefix.
        EXPECT_EQ(lines[0].rfind("Settings::Load(): " + file + " is ignored: ", 0), 0u) << lines[0];
        EXPECT_NE(lines[0].find(reason), std::string::npos) << lines[0];
        EXPECT_EQ(lines[0].find("mine.example"), std::string::npos) << "values are never quoted";
    }
    // A sound file is read, and said so.
    WriteUser(R"({"FIVEFOLD_SERVER_HOST":"mine.example","FIVEFOLD_SERVER_PORT":9443})");
    engine::LogCapture log;
    Load();
    EXPECT_EQ(Settings::Text("FIVEFOLD_SERVER_HOST"), "mine.example");
    EXPECT_EQ(Settings::Int("FIVEFOLD_SERVER_PORT", 0), 9443);
    EXPECT_EQ(log.CountLevel(spdlog::level::err), 0u);
    EXPECT_TRUE(log.Contains("Settings::Load(): " + (_user / "settings.json").string() + " read"));
}

TEST_F(SettingsTest, TheDevelopmentFileIsValidAndNeedsNoDataFile) {
    Settings::Load(FIVEFOLD_SOURCE_DATA_DIR, _data.Path());
    // Only the sizes of the two secrets are compared, so a failure prints a length and not the
    // value.
    EXPECT_EQ(Settings::Text("FIVEFOLD_SAVE_PASSWORD").size(), 17u);
    EXPECT_EQ(Settings::Text("FIVEFOLD_SIGNING_SECRET").size(), 24u);
    // The environment outranks the files, so this and the port check expect neither variable to be
    // set where the tests run.
    EXPECT_EQ(Settings::Text("FIVEFOLD_SERVER_HOST"), "localhost");
    EXPECT_EQ(Settings::Int("FIVEFOLD_SERVER_PORT", 0), 8443);
}

TEST_F(SettingsTest, KnownSettingsOfTheWrongShapeAreRefusedByName) {
    struct Case {
        std::string json;
        std::string expected; // part of the message
    };
    // Rows are built to break one rule at a time. The tab and accented passwords are both 17 bytes
    // long, so the length passes and only the character rule can refuse them; the accented letter
    // counts as two bytes. The 17-digit number has the right length but the wrong type. FIVEFOLD_X
    // shows that a name without rules of its own still may not hold an object.
    const Case cases[] = {
        {R"({"FIVEFOLD_SAVE_PASSWORD":"sixteen-chars-16"})", "FIVEFOLD_SAVE_PASSWORD must be exactly 17"},
        {R"({"FIVEFOLD_SAVE_PASSWORD":"eighteen-chars-018"})", "FIVEFOLD_SAVE_PASSWORD must be exactly 17"},
        {"{\"FIVEFOLD_SAVE_PASSWORD\":\"seventeen\\tchars17\"}",
         "FIVEFOLD_SAVE_PASSWORD must hold printable ASCII"},
        {"{\"FIVEFOLD_SAVE_PASSWORD\":\"caf\xC3\xA9-sixteen-byt\"}",
         "FIVEFOLD_SAVE_PASSWORD must hold printable ASCII"},
        {R"({"FIVEFOLD_SAVE_PASSWORD":12345678901234567})", "FIVEFOLD_SAVE_PASSWORD must be a string"},
        {R"({"FIVEFOLD_SIGNING_SECRET":"too short"})", "FIVEFOLD_SIGNING_SECRET must be exactly 24"},
        {R"({"FIVEFOLD_SIGNING_SECRET":["a"]})",
         "FIVEFOLD_SIGNING_SECRET must be a string, number or boolean"},
        {R"({"FIVEFOLD_SERVER_PORT":"8443"})", "FIVEFOLD_SERVER_PORT must be a number"},
        {R"({"FIVEFOLD_SERVER_PORT":70000})", "FIVEFOLD_SERVER_PORT must be a whole number from 1 to 65535"},
        {R"({"FIVEFOLD_SERVER_PORT":84.43})", "FIVEFOLD_SERVER_PORT must be a whole number"},
        {R"({"FIVEFOLD_SERVER_HOST":""})", "FIVEFOLD_SERVER_HOST must not be empty"},
        {R"({"FIVEFOLD_X":{"a":1}})", "FIVEFOLD_X must be a string, number or boolean"},
    };
    for (const auto& c : cases) {
        WriteAssets(c.json);
        const std::string error = LoadError();
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.json << " -> " << error;
        EXPECT_NE(error.find("fivefold.json"), std::string::npos) << error; // names the source
    }
}

TEST_F(SettingsTest, SecretsAreNeverQuotedInMessages) {
    WriteAssets(R"({"FIVEFOLD_SIGNING_SECRET":"my-secret-value"})");
    const std::string error = LoadError();
    // Without a message the next check would pass for nothing, as an empty string contains no
    // secret either.
    ASSERT_FALSE(error.empty());
    EXPECT_EQ(error.find("my-secret-value"), std::string::npos) << error;
}

TEST_F(SettingsTest, TheEnvironmentAndOverridesAreCheckedToo) {
    {
        ScopedEnv bad("FIVEFOLD_SAVE_PASSWORD", "short");
        const std::string error = LoadError();
        EXPECT_NE(error.find("FIVEFOLD_SAVE_PASSWORD must be exactly 17"), std::string::npos) << error;
        EXPECT_NE(error.find("environment"), std::string::npos) << error;
        // Find looks at the environment itself and applies the same rule, so a bad variable is
        // caught on reading too.
        EXPECT_THROW(Settings::Find("FIVEFOLD_SAVE_PASSWORD"), SettingsError); // set after a load
    }
    // An override is checked when it is set, so the fault appears at the call that made it and not
    // at a later read.
    EXPECT_THROW(Settings::Override("FIVEFOLD_SIGNING_SECRET", "x"), SettingsError);
    EXPECT_NO_THROW(Settings::Override("FIVEFOLD_SIGNING_SECRET", std::string(24, 's')));
}

TEST_F(SettingsTest, UnreadableFilesAreRefusedByName) {
    // Much the same damage as in the user file test, but in the data file it stops the load. The
    // byte FF never occurs in UTF-8, so that row is otherwise sound JSON.
    const std::pair<const char*, std::string> cases[] = {
        {"empty", ""},
        {"truncated", R"({"FIVEFOLD_SERVER_HOST":"local)"},
        {"array", "[1]"},
        {"not UTF-8", "{\"FIVEFOLD_X\":\"\xff\"}"},
        {"huge", std::string(2 << 20, ' ')},
    };
    for (const auto& [name, content] : cases) {
        WriteData(content);
        const std::string error = LoadError();
        EXPECT_NE(error.find("settings.json"), std::string::npos) << name << ": " << error;
    }
}

TEST_F(SettingsTest, MissingFilesGiveNoSettingsButNoError) {
    EXPECT_EQ(LoadError(), "");
    EXPECT_FALSE(Settings::Find("FIVEFOLD_X_A").has_value());
}

TEST_F(SettingsTest, TypedReadsFallBackToTheDefaultWithALogLine) {
    // Names without rules of their own may hold a number as text: "12" reads as an Int and as a
    // Number. FIVEFOLD_X_BIG has digits only but does not fit a 32-bit int, whose largest value is
    // 2147483647.
    WriteAssets(
        R"({"FIVEFOLD_X_INT":"12","FIVEFOLD_X_NUM":0.25,"FIVEFOLD_X_FLAG":"Yes","FIVEFOLD_X_BOOL":false,
                    "FIVEFOLD_X_WORD":"twelve","FIVEFOLD_X_BIG":"99999999999"})");
    Load();
    EXPECT_EQ(Settings::Int("FIVEFOLD_X_INT", 0), 12);
    EXPECT_EQ(Settings::Number("FIVEFOLD_X_NUM", 0), 0.25);
    EXPECT_EQ(Settings::Number("FIVEFOLD_X_INT", 0), 12.0);
    EXPECT_TRUE(Settings::Flag("FIVEFOLD_X_FLAG", false));
    EXPECT_FALSE(Settings::Flag("FIVEFOLD_X_BOOL", true));

    engine::LogCapture log;
    EXPECT_EQ(Settings::Int("FIVEFOLD_X_WORD", 7), 7);
    EXPECT_EQ(Settings::Int("FIVEFOLD_X_BIG", 7), 7);
    EXPECT_EQ(Settings::Number("FIVEFOLD_X_WORD", 1.5), 1.5);
    EXPECT_TRUE(Settings::Flag("FIVEFOLD_X_WORD", true));
    // Four failed reads, four error lines: each read reports for itself, also when the same
    // setting failed before.
    EXPECT_EQ(log.CountLevel(spdlog::level::err), 4u);
    EXPECT_TRUE(log.Contains("Settings::Int(): FIVEFOLD_X_WORD is not a whole number; 7 is used"));
    // The override is accepted because this name has no rule; the refusal comes from Number, which
    // does not let a NaN reach its caller.
    Settings::Override("FIVEFOLD_X_NUM", "nan");
    EXPECT_EQ(Settings::Number("FIVEFOLD_X_NUM", 2.0), 2.0);
}

} // namespace
