/*
 * Checks how script text becomes a list of commands and what is reported when it cannot. The tests
 * hand Script::Parse or Script::Load a fresh Script and ScriptError, then read back the one that
 * matters: commands with their kind, line and operands, or a line number and a message. Messages
 * are compared whole, so rewording one in the parser means changing the tables here too. No
 * command is carried out; the checks end at the parsed values.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include <string>
#include <vector>

#include "platform/loop/Script.h"

using namespace engine;
using Kind = ScriptCommand::Kind;

TEST(ScriptTest, ReadsEveryCommandWithItsLineNumber) {
    // The layout is part of the test: a comment line, an empty line, a comment after a command,
    // and a last line with spaces around its word and a carriage return. None of that may end up
    // in a command.
    const char* text = "# a demo\n"
                       "\n"
                       "wait 1.5\n"
                       "sync 4\n"
                       "frames 3   # three frames\n"
                       "type crane\n"
                       "key BackSpace\n"
                       "key return\n"
                       "key o\n"
                       "click Canvas/Panel/Level Button\n"
                       "pause\n"
                       "resume\n"
                       "clock +90\n"
                       "screenshot out/first.png\n"
                       "dump out/first.json\n"
                       "  quit  \r\n";
    Script script;
    ScriptError error;
    ASSERT_TRUE(Script::Parse(text, script, error)) << error.line << ": " << error.message;
    const std::vector<Kind> kinds{Kind::Wait,  Kind::Sync,       Kind::Frames, Kind::Type,  Kind::Key,
                                  Kind::Key,   Kind::Key,        Kind::Click,  Kind::Pause, Kind::Resume,
                                  Kind::Clock, Kind::Screenshot, Kind::Dump,   Kind::Quit};
    // Stops the test on a mismatch, because the loop and the checks after it index commands
    // directly.
    ASSERT_EQ(script.commands.size(), kinds.size());
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        EXPECT_EQ(script.commands[i].kind, kinds[i]) << i;
        EXPECT_EQ(script.commands[i].line, static_cast<int>(i) + 3) << i;
    }
    EXPECT_DOUBLE_EQ(script.commands[0].seconds, 1.5);
    EXPECT_DOUBLE_EQ(script.commands[1].seconds, 4);
    EXPECT_EQ(script.commands[2].frames, 3);
    // Typed letters come out as capitals. Key names are looser as well: lower-case return and o
    // are found below.
    EXPECT_EQ(script.commands[3].argument, "CRANE");
    EXPECT_EQ(script.commands[4].key, KeyCode::Backspace);
    EXPECT_EQ(script.commands[5].key, KeyCode::Return);
    EXPECT_EQ(script.commands[6].key, KeyCode::O);
    EXPECT_EQ(script.commands[7].argument, "Canvas/Panel/Level Button") << "names may hold spaces";
    // The plus sign is required but not kept: +90 is stored as 90, in the same seconds field that
    // wait fills.
    EXPECT_DOUBLE_EQ(script.commands[10].seconds, 90);
    EXPECT_EQ(script.commands[11].argument, "out/first.png");
}

TEST(ScriptTest, BadLinesNameTheirNumberAndTheProblem) {
    struct Case {
        const char* line;
        const char* message;
    };
    // Several rows look like numbers and still must fail: 1e9 is well formed but above 86400, 2s
    // has a tail, and nan compares false with both bounds, so a plain "too small or too large"
    // test would let it through. A bare .png has an ending but no name. Wait fails because command
    // words, unlike key names, keep their case.
    const Case cases[] = {
        {"jump 3", "unknown command 'jump'"},
        {"wait", "wait needs a number of seconds from 0 to 86400, not ''"},
        {"wait -1", "wait needs a number of seconds from 0 to 86400, not '-1'"},
        {"wait 2s", "wait needs a number of seconds from 0 to 86400, not '2s'"},
        {"wait nan", "wait needs a number of seconds from 0 to 86400, not 'nan'"},
        {"wait 1e9", "wait needs a number of seconds from 0 to 86400, not '1e9'"},
        {"sync -2", "sync needs a number of seconds from 0 to 86400, not '-2'"},
        {"await 5", "await needs seconds and an object name or path (await 10 Name [text]), not '5'"},
        {"await KeyA", "await needs seconds and an object name or path (await 10 Name [text]), not 'KeyA'"},
        {"settle", "settle needs a number of seconds from 0 to 86400, not ''"},
        {"frames 0", "frames needs a whole number from 1 to 10000000, not '0'"},
        {"frames 2.5", "frames needs a whole number from 1 to 10000000, not '2.5'"},
        {"frames 99999999999", "frames needs a whole number from 1 to 10000000, not '99999999999'"},
        {"type", "type needs letters"},
        {"type ab1", "type takes letters A to Z only, not 'ab1'"},
        {"type two words", "type takes letters A to Z only, not 'two words'"},
        {"key F1", "unknown key 'F1' (A-Z, Return, BackSpace, Escape)"},
        {"key", "unknown key '' (A-Z, Return, BackSpace, Escape)"},
        {"click", "click needs an object name or path"},
        {"clock 5", "clock needs +SECONDS (from 0 to 86400), not '5'"},
        {"clock +", "clock needs +SECONDS (from 0 to 86400), not '+'"},
        {"screenshot shot.jpg", "screenshot needs a file name ending in .png"},
        {"screenshot .png", "screenshot needs a file name ending in .png"},
        {"dump tree.txt", "dump needs a file name ending in .json"},
        {"pause now", "pause takes no argument"},
        {"quit 0", "quit takes no argument"},
        {"Wait 1", "unknown command 'Wait'"},
    };
    for (const Case& c : cases) {
        Script script;
        ScriptError error;
        // The bad line comes third, after a good command and a comment. That fixes the expected
        // line at 3 and makes the empty command list meaningful, since frames 1 had already been
        // accepted when the error was met.
        const std::string text = "frames 1\n# fine so far\n" + std::string(c.line) + "\nquit\n";
        EXPECT_FALSE(Script::Parse(text, script, error)) << c.line;
        EXPECT_EQ(error.line, 3) << c.line;
        EXPECT_EQ(error.message, c.message) << c.line;
        EXPECT_TRUE(script.commands.empty()) << "nothing of a bad script runs";
    }
}

TEST(ScriptTest, AwaitTakesABoundAnObjectAndAnOptionalText) {
    Script script;
    ScriptError error;
    // The name ends at the first space here, because what follows it is the text to wait for. A
    // click target, by contrast, takes the rest of its line.
    ASSERT_TRUE(
        Script::Parse("await 30 KeyA\nawait 2.5 Card/Countdown Reward in 3\nsettle 10\n", script, error))
        << error.message;
    ASSERT_EQ(script.commands.size(), 3u);
    EXPECT_EQ(script.commands[0].kind, Kind::Await);
    EXPECT_DOUBLE_EQ(script.commands[0].seconds, 30);
    EXPECT_EQ(script.commands[0].argument, "KeyA");
    EXPECT_EQ(script.commands[0].text, "");
    EXPECT_EQ(script.commands[1].argument, "Card/Countdown");
    EXPECT_EQ(script.commands[1].text, "Reward in 3") << "the rest of the line, spaces and all";
    EXPECT_EQ(script.commands[2].kind, Kind::Settle);
    EXPECT_DOUBLE_EQ(script.commands[2].seconds, 10);
}

TEST(ScriptTest, CommentsBeginAWordOnly) {
    Script script;
    ScriptError error;
    // The # inside Key#1 follows a letter and stays; the one after the space starts a comment, and
    // the space goes with it. The last line has no newline and is still read as a comment, so only
    // one command remains.
    ASSERT_TRUE(Script::Parse("click Key#1 # the first key\n#quit", script, error));
    ASSERT_EQ(script.commands.size(), 1u);
    EXPECT_EQ(script.commands[0].argument, "Key#1");
}

TEST(ScriptTest, AMissingFileOrAFolderIsAnError) {
    // A folder that is sure to exist: on some systems a folder can be opened like a file and fails
    // only when read, so it needs its own message.
    const std::string folder = std::filesystem::temp_directory_path().string();
    const std::pair<std::string, std::string> cases[] = {
        {"/nonexistent/dir/script.txt", "cannot read the script /nonexistent/dir/script.txt"},
        {folder, "cannot read the script " + folder + ": it is a folder"},
    };
    for (const auto& [path, message] : cases) {
        Script script;
        ScriptError error;
        EXPECT_FALSE(Script::Load(path, script, error)) << path;
        // Script lines count from 1, so 0 says that the error concerns the file as a whole.
        EXPECT_EQ(error.line, 0);
        EXPECT_EQ(error.message, message);
    }
}
