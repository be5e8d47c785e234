/*
 * Checks the game's command line twice: first by calling the option parser directly, then by
 * starting the built executable as a child process and judging its exit code, output and files.
 * The child-process tests share a fixture that owns a scratch folder, writes a script into it and
 * turns it into arguments; the run helper adds the executable, waits for the end and returns an
 * outcome holding code and output. They rely on the working directory being the build folder and
 * are skipped when the executable is not there.
 */
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/Application.h"
#include "support/ChildProcess.h"
#include "support/ScratchFolder.h"
#include "support/ServerProgram.h"

namespace {
using Args = std::vector<std::string>;

bool Parse(const Args& p_args, Application::Options& p_options, std::string& p_error) {
    return Application::ParseOptions(p_args, p_options, p_error);
}
} // namespace

// Only --data-dir uses the joined form with an equals sign here; the other values follow as
// separate arguments.
TEST(ApplicationOptionsTest, ReadsEveryOptionInBothForms) {
    Application::Options options;
    std::string error;
    ASSERT_TRUE(Parse({"--headless", "--script", "run.txt", "--data-dir=/tmp/d", "--assets", "data",
                       "--screenshot-on-exit", "last.png", "--size", "450x975"},
                      options, error))
        << error;
    EXPECT_TRUE(options.headless);
    EXPECT_FALSE(options.help);
    EXPECT_EQ(options.script, std::filesystem::path("run.txt"));
    EXPECT_EQ(options.dataDir, std::filesystem::path("/tmp/d"));
    EXPECT_EQ(options.assetsDir, std::filesystem::path("data"));
    EXPECT_EQ(options.screenshotOnExit, std::filesystem::path("last.png"));
    EXPECT_EQ(options.width, 450);
    EXPECT_EQ(options.height, 975);

    // The same options object is parsed into again on purpose: it still holds 450x975, headless
    // and a script from the first call, so these checks pass only if the parser starts from the
    // defaults instead of adding to what it finds.
    ASSERT_TRUE(Parse({}, options, error));
    EXPECT_EQ(options.width, 540);
    EXPECT_EQ(options.height, 960);
    EXPECT_FALSE(options.headless);
    EXPECT_FALSE(options.script);
    ASSERT_TRUE(Parse({"--help"}, options, error));
    EXPECT_TRUE(options.help);
}

TEST(ApplicationOptionsTest, BadOptionsAreNamed) {
    struct Case {
        Args args;
        const char* error;
    };
    // Messages are compared whole, so a change of wording in the parser must be repeated here.
    // Some cases mark borders: --headless after --script is not swallowed as its value, while
    // -450x975, with a single dash, is taken as the value of --size and rejected for its form.
    // 99999999999 does not fit a 32-bit int and has to be reported as malformed. 100x975 is well
    // formed, but 100 is below the minimum width of 180.
    const Case cases[] = {
        {{"--fast"}, "unknown option --fast"},
        {{"headless"}, "unknown option headless"},
        {{"--script"}, "--script needs a value"},
        {{"--script", "--headless"}, "--script needs a value"},
        {{"--script="}, "--script needs a value"},
        {{"--headless=yes"}, "--headless takes no value"},
        {{"--screenshot-on-exit", "last.jpg"}, "--screenshot-on-exit needs a file name ending in .png"},
        {{"--size"}, "--size needs a value"},
        {{"--size", "450"}, "--size needs WIDTHxHEIGHT in whole pixels, such as 450x975, not '450'"},
        {{"--size=450x"}, "--size needs WIDTHxHEIGHT in whole pixels, such as 450x975, not '450x'"},
        {{"--size", "-450x975"},
         "--size needs WIDTHxHEIGHT in whole pixels, such as 450x975, not '-450x975'"},
        {{"--size", "450.5x975"},
         "--size needs WIDTHxHEIGHT in whole pixels, such as 450x975, not '450.5x975'"},
        {{"--size", "99999999999x975"},
         "--size needs WIDTHxHEIGHT in whole pixels, such as 450x975, not '99999999999x975'"},
        {{"--size", "100x975"}, "--size 100x975: the width must be 180 to 8192 and the height 320 to 8192"},
        {{"--size", "450x9000"}, "--size 450x9000: the width must be 180 to 8192 and the height 320 to 8192"},
    };
    for (const Case& c : cases) {
        Application::Options options;
        std::string error;
        EXPECT_FALSE(Parse(c.args, options, error)) << c.error;
        EXPECT_EQ(error, c.error);
    }
}

namespace {
// The built program, next to the test's working directory (the build folder).
const std::filesystem::path PROGRAM = std::filesystem::current_path() / "fivefold";

using fivefold_test::Outcome;

// p_environment: NAME=value entries for the program; p_unset: names it does not inherit.
Outcome RunProgram(Args p_arguments, std::vector<std::string> p_environment = {},
                   std::vector<std::string> p_unset = {}) {
    fivefold_test::Launch launch;
    // The executable comes first in the argument list, so callers pass only the options that
    // follow it.
    launch.arguments = {PROGRAM.string()};
    launch.arguments.insert(launch.arguments.end(), p_arguments.begin(), p_arguments.end());
    launch.environment = std::move(p_environment);
    launch.unset = std::move(p_unset);
    return fivefold_test::RunToEnd(std::move(launch));
}

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Skipping here also keeps the test body from running, so a missing executable shows up as
        // skipped tests and not as failures.
        if (!std::filesystem::exists(PROGRAM)) {
            GTEST_SKIP() << "no " << PROGRAM << " to run";
        }
        std::filesystem::create_directories(dir / "data");
    }

    // The options of a headless run of p_text, and p_more after them.
    Args Script(const std::string& p_text, const Args& p_more = {}) {
        // Each call writes the same script.txt, so a second call in one test replaces the first
        // script; run one before building the next. The file lies beside the data folder, which
        // lets a test delete the data without losing the script.
        const auto file = dir / "script.txt";
        // The unnamed stream is closed at the end of this statement, so the whole text is in the
        // file before the program is started on it.
        std::ofstream(file) << p_text;
        Args args{"--headless", "--data-dir", (dir / "data").string(), "--script", file.string()};
        args.insert(args.end(), p_more.begin(), p_more.end());
        return args;
    }

    fivefold_test::ScratchFolder scratch;
    // A reference into scratch, which must therefore stay declared above it: members are
    // initialised in the order of their declaration.
    const std::filesystem::path& dir = scratch.Path();
};
} // namespace

TEST_F(ProgramTest, HeadlessScriptRunsAndSavesItsScreenshotAndDump) {
    const auto shot = dir / "shot.png";
    const auto tree = dir / "tree.json";
    const auto last = dir / "last.png";
    const Outcome outcome =
        RunProgram(Script("frames 2\nscreenshot " + shot.string() + "\ndump " + tree.string() + "\n",
                          {"--screenshot-on-exit", last.string()}));
    EXPECT_EQ(outcome.code, Application::EXIT_DONE) << outcome.output;
    // This overload of file_size throws when the file does not exist, so a missing screenshot
    // fails the test as well as one of 100 bytes or fewer.
    EXPECT_GT(std::filesystem::file_size(shot), 100u);
    EXPECT_GT(std::filesystem::file_size(last), 100u);
    std::ifstream in(tree);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("\"objects\""), std::string::npos);
}

TEST_F(ProgramTest, ExitCodesTellScriptErrorsFromBadOptions) {
    // The first line is valid and the second is not, so the :2: in the expected message shows that
    // script lines are counted from one.
    const Outcome bad = RunProgram(Script("frames 1\nfly away\n"));
    EXPECT_EQ(bad.code, Application::EXIT_SCRIPT_ERROR);
    EXPECT_NE(bad.output.find("script.txt:2: unknown command 'fly'"), std::string::npos) << bad.output;

    // Here the command is known and its target is not; the exit code is the same as for an unknown
    // command, and only the message tells the two apart.
    const Outcome missing = RunProgram(Script("frames 1\nclick NoSuchObjectAnywhere\n"));
    EXPECT_EQ(missing.code, Application::EXIT_SCRIPT_ERROR);
    EXPECT_NE(missing.output.find(":2: click: no active object named 'NoSuchObjectAnywhere'"),
              std::string::npos)
        << missing.output;

    const Outcome folder =
        RunProgram({"--headless", "--data-dir", (dir / "data").string(), "--script", dir.string()});
    EXPECT_EQ(folder.code, Application::EXIT_SCRIPT_ERROR) << "a folder plays nothing";
    EXPECT_NE(folder.output.find("cannot read the script " + dir.string() + ": it is a folder"),
              std::string::npos)
        << folder.output;

    const Outcome option = RunProgram({"--headless", "--fly"});
    EXPECT_EQ(option.code, Application::EXIT_BAD_OPTIONS);
    EXPECT_NE(option.output.find("unknown option --fly"), std::string::npos) << option.output;
    EXPECT_NE(option.output.find("Usage: fivefold"), std::string::npos);

    // 0x0 has the right WIDTHxHEIGHT form, so it gets past the format check and is turned down by
    // the range check.
    const Outcome size = RunProgram({"--headless", "--size", "0x0"});
    EXPECT_EQ(size.code, Application::EXIT_BAD_OPTIONS);
    EXPECT_NE(size.output.find("--size 0x0: the width must be"), std::string::npos) << size.output;

    EXPECT_EQ(RunProgram({"--help"}).code, Application::EXIT_DONE);
}

// The debug lines name the letters of the level word and judge every guess: the terminal
// shows them only when the setting asks for them.
TEST_F(ProgramTest, TheLogLevelSettingKeepsTheLevelWordOffTheTerminalByDefault) {
    struct Case {
        const char* level; // nullptr: the setting is not there
        bool debugShown;
        bool badValue;
    };
    const Case cases[] = {
        {nullptr, false, false},
        {"info", false, false},
        {"debug", true, false},
        {"loud", false, true},
    };
    for (const Case& c : cases) {
        // Each case must begin as a first start: the script clicks the tutorial's close button,
        // and clicking an object that is not active ends the run with a script error. The folder
        // made in SetUp goes too, so the program has to manage without it.
        std::filesystem::remove_all(dir / "data");
        const Args play = Script("wait 0.6\nclick CloseTutorialScreenButton\nwait 0.6\ntype CRANE\n"
                                 "click SubmitButton\nwait 2\n");
        const std::string level = c.level != nullptr ? c.level : "(none)";
        // Without a level the variable is removed from the child's environment; otherwise a value
        // set in the developer's shell would be inherited and decide the case.
        const Outcome outcome = c.level != nullptr
                                    ? RunProgram(play, {std::string("FIVEFOLD_LOG_LEVEL=") + c.level})
                                    : RunProgram(play, {}, {"FIVEFOLD_LOG_LEVEL"});
        ASSERT_EQ(outcome.code, Application::EXIT_DONE) << outcome.output;
        EXPECT_EQ(outcome.output.find("[debug] [LevelWord]") != std::string::npos, c.debugShown)
            << level << outcome.output;
        // Wider than the check before it: in the quiet cases no debug line from any source may
        // appear, not just none about the level word.
        EXPECT_EQ(outcome.output.find("[debug]") != std::string::npos, c.debugShown) << level;
        EXPECT_EQ(outcome.output.find("FIVEFOLD_LOG_LEVEL must be") != std::string::npos, c.badValue);
    }
}

// A headless run is faster than real time: a wait can end before a TLS handshake does, and
// the response time-out passes first. sync runs its frames in real time, so the run
// registers with the development server.
TEST_F(ProgramTest, SyncLetsAHeadlessRunReachTheServer) {
    const std::filesystem::path server =
        std::filesystem::current_path() / "tools" / "devserver" / "fivefold-devserver";
    // Unlike the game itself, a development server that has not been built fails the test instead
    // of skipping it.
    ASSERT_TRUE(std::filesystem::exists(server)) << server;
    const std::filesystem::path serverDir = dir / "server";
    std::filesystem::create_directories(serverDir);
    // Stopped and waited for before the folder goes: it writes its store until it ends.
    fivefold_test::ServerProgram serverProgram(server, serverDir, dir / "server.log");
    // The port is known only once the server object exists, so the environment is put together
    // after it. The certificate file is looked up in the server's own folder; the test does not
    // create it.
    const std::vector<std::string> environment{"FIVEFOLD_LOG_LEVEL=debug", "FIVEFOLD_SERVER_HOST=localhost",
                                               "FIVEFOLD_SERVER_PORT=" + std::to_string(serverProgram.Port()),
                                               "FIVEFOLD_CA_FILE=" + (serverDir / "ca.pem").string()};
    const std::filesystem::path account = dir / "data" / "Data" / "UserDataSO.qdat.dev";
    const Outcome outcome = RunProgram(Script("sync 8\n"), environment);
    EXPECT_EQ(outcome.code, Application::EXIT_DONE) << outcome.output;
    EXPECT_NE(outcome.output.find("[WSS] MessageReceived : {\"response\":\"user_register\""),
              std::string::npos)
        << outcome.output;
    EXPECT_TRUE(std::filesystem::exists(account)) << "the account is saved";
    // The game has already ended by now. The server is asked to stop and must exit with 0, which
    // checks its orderly shutdown too.
    serverProgram.Signal(SIGTERM);
    EXPECT_EQ(serverProgram.Wait(), 0) << serverProgram.Output();
}

namespace {
// Width and height from a PNG file's header.
bool PngSize(const std::filesystem::path& p_file, int& p_width, int& p_height) {
    // A PNG starts with an 8-byte signature, then the IHDR chunk's 4-byte length and 4-byte type,
    // which puts the width at byte 16 and the height at byte 20. The first 24 bytes are therefore
    // enough; a missing or shorter file returns false and leaves both results untouched.
    std::ifstream in(p_file, std::ios::binary);
    unsigned char header[24] = {};
    if (!in.read(reinterpret_cast<char*>(header), sizeof header)) {
        return false;
    }
    const auto word = [&](int p_at) {
        // PNG numbers are stored with the highest byte first. A width of 450 is the bytes 0, 0, 1,
        // 194, which gives 1 * 256 + 194.
        return (header[p_at] << 24) | (header[p_at + 1] << 16) | (header[p_at + 2] << 8) | header[p_at + 3];
    };
    p_width = word(16);
    p_height = word(20);
    return true;
}
} // namespace

TEST_F(ProgramTest, SizeSetsTheHeadlessScreenshotsSizeAndTheCanvasFollowsItsShape) {
    const auto shot = dir / "tall.png";
    const auto tree = dir / "tall.json";
    const Outcome outcome = RunProgram(Script(
        "frames 2\nscreenshot " + shot.string() + "\ndump " + tree.string() + "\n", {"--size", "450x975"}));
    ASSERT_EQ(outcome.code, Application::EXIT_DONE) << outcome.output;
    int width = 0;
    int height = 0;
    ASSERT_TRUE(PngSize(shot, width, height));
    EXPECT_EQ(width, 450);
    EXPECT_EQ(height, 975);
    // The canvas fills the tall window: the game screen's buttons sit as far above its bottom
    // edge as on a 9:16 window (184 canvas units at 450/1080 pixels each), not above a bar.
    std::ifstream in(tree);
    // With exceptions turned off, malformed text gives a discarded value, which the next line
    // turns into an ordinary test failure.
    const nlohmann::json dump = nlohmann::json::parse(in, nullptr, false);
    ASSERT_FALSE(dump.is_discarded());
    // Without this flag the test would pass silently if the object were renamed or moved, as the
    // loop would then compare nothing.
    bool found = false;
    for (const auto& object : dump["objects"]) {
        if (object["path"] == "Screens/SafeArea/GameScreen/ScreenObject/BottomGroupSlot") {
            found = true;
            // Entries 1 and 3 of rect are added to get the bottom edge in pixels from the top. 184
            // units at 450/1080 are about 76.7 pixels, so the edge is expected near 898.3 of 975,
            // within half a pixel.
            const double bottom = object["rect"][1].get<double>() + object["rect"][3].get<double>();
            EXPECT_NEAR(975 - bottom, 184 * 450.0 / 1080, 0.5);
        }
    }
    EXPECT_TRUE(found) << dump.dump();
}
