#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <array>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/ChildProcess.h"

// The real game in a real X window, in real time: its own X server on a free display, the
// physical keyboard through the X test extension (xdotool), and the game's own scripts,
// which wait for states with generous bounds, never for fixed times.
namespace {
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using nlohmann::json;

const fs::path PROGRAM = fs::current_path() / "fivefold";
const fs::path EXPECTED = fs::path(FIVEFOLD_SOURCE_DIR) / "tests" / "window" / "expected";
// Bounds for a loaded two-core machine running a sanitised build; a healthy run needs a
// small part of them.
constexpr std::chrono::seconds FILE_BOUND{90};
constexpr std::chrono::seconds RUN_BOUND{110};

using Child = fivefold_test::ChildProcess;

// A child process with the test's environment less its display settings, plus p_extra;
// p_output takes its standard output and error.
std::unique_ptr<Child> Start(std::vector<std::string> p_arguments, std::vector<std::string> p_extra,
                             const fs::path& p_output, int p_keepFd = -1) {
    fivefold_test::Launch launch;
    launch.arguments = std::move(p_arguments);
    launch.environment = std::move(p_extra);
    launch.unset = {"SDL_VIDEODRIVER", "DISPLAY", "XAUTHORITY"};
    launch.output = p_output;
    launch.keepFd = p_keepFd;
    return std::make_unique<Child>(std::move(launch));
}

std::string ReadAll(const fs::path& p_file) {
    std::ifstream in(p_file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class RealWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(fs::exists(PROGRAM)) << "no " << PROGRAM;
        dir = fs::temp_directory_path() / ("fivefold_window_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "data");
        StartX();
    }
    void TearDown() override {
        xServer.reset();
        if (!HasFailure()) {
            fs::remove_all(dir);
        } else {
            std::printf("the run's files are kept in %s\n", dir.c_str());
        }
    }

    // Xvfb picks a free display itself and writes its number to the pipe once it listens.
    void StartX() {
        std::array<int, 2> fds{};
        ASSERT_EQ(pipe(fds.data()), 0);
        xServer = Start({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x1280x24",
                         "-nolisten", "tcp"},
                        {}, dir / "xvfb.log", fds[1]);
        close(fds[1]);
        std::string number;
        char c = 0;
        while (read(fds[0], &c, 1) == 1 && c != '\n') {
            number += c;
        }
        close(fds[0]);
        ASSERT_FALSE(number.empty()) << "Xvfb did not start (scripts/setup-deps installs it): "
                                     << ReadAll(dir / "xvfb.log");
        display = ":" + number;
    }

    std::vector<std::string> GameEnvironment() const {
        return {
            "DISPLAY=" + display,
            "SDL_AUDIODRIVER=dummy",
            // The debug keys are on: a typed O or P must still only type.
            "FIVEFOLD_DEBUG_KEYS=true",
            // No game server and no internet check: the game plays offline, as on a plane.
            "FIVEFOLD_SERVER_HOST=offline@127.0.0.1",
            "FIVEFOLD_INTERNET_CHECK_URL=https://127.0.0.1:9/",
            // The close button's own moment, apart from the game's other timers: only a loop
            // that wakes for it shows it in time.
            "FIVEFOLD_ADS_CLOSE_SECONDS=6",
            "FIVEFOLD_ADS_REWARDED_SECONDS=4",
        };
    }

    std::unique_ptr<Child> StartGame(const std::string& p_name, const std::string& p_script) {
        const fs::path script = dir / (p_name + ".txt");
        std::ofstream(script) << p_script;
        output = dir / (p_name + ".log");
        return Start({PROGRAM.string(), "--data-dir", (dir / "data").string(), "--script", script.string()},
                     GameEnvironment(), output);
    }

    // Waits until the game wrote a dump, that is until its script got there.
    std::optional<json> AwaitDump(const std::string& p_name, Child& p_game) {
        const fs::path file = dir / (p_name + ".json");
        const auto end = Clock::now() + FILE_BOUND;
        while (Clock::now() < end) {
            if (fs::exists(file)) {
                json parsed = json::parse(ReadAll(file), nullptr, false);
                if (!parsed.is_discarded()) {
                    return parsed;
                }
            }
            if (!p_game.Running()) {
                ADD_FAILURE() << "the game ended before " << p_name << ":\n" << ReadAll(output);
                return std::nullopt;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ADD_FAILURE() << "no " << p_name << " within the bound:\n" << ReadAll(output);
        return std::nullopt;
    }

    bool Xdotool(std::vector<std::string> p_arguments) {
        p_arguments.insert(p_arguments.begin(), "xdotool");
        const auto tool = Start(p_arguments, {"DISPLAY=" + display}, dir / "xdotool.log");
        if (!tool->Started()) {
            ADD_FAILURE() << "no xdotool to run (scripts/setup-deps installs it)";
            return false;
        }
        const auto code = tool->Wait(std::chrono::seconds(60));
        EXPECT_EQ(code, std::optional<int>(0))
            << "xdotool " << p_arguments[1] << ": " << ReadAll(dir / "xdotool.log");
        return code == 0;
    }

    // Types on the physical keyboard of the X server, into the game's window, then Return.
    void TypeOnTheKeyboard(const std::string& p_letters) {
        PressOnTheKeyboard({"type", "--delay", "120", p_letters});
        PressOnTheKeyboard({"key", "Return"});
    }
    void PressOnTheKeyboard(const std::vector<std::string>& p_xdotool) {
        FocusTheWindow();
        ASSERT_TRUE(Xdotool(p_xdotool));
    }
    void FocusTheWindow() {
        if (windowId.empty()) {
            fs::remove(dir / "xdotool.log");
            ASSERT_TRUE(Xdotool({"search", "--sync", "--name", "^Fivefold$"}));
            const std::string found = ReadAll(dir / "xdotool.log");
            windowId = found.substr(0, found.find('\n'));
        }
        ASSERT_TRUE(Xdotool({"windowfocus", "--sync", windowId}));
    }
    // A click of the mouse at the centre of the object the dump shows at that path suffix.
    void ClickOnTheWindow(const json& p_dump, const std::string& p_suffix) {
        const json* object = FindIn(p_dump, p_suffix);
        ASSERT_NE(object, nullptr) << "no " << p_suffix << " on screen";
        const json& rect = (*object)["rect"];
        const int x = static_cast<int>(rect[0].get<double>() + rect[2].get<double>() / 2);
        const int y = static_cast<int>(rect[1].get<double>() + rect[3].get<double>() / 2);
        FocusTheWindow();
        ASSERT_TRUE(
            Xdotool({"mousemove", "--window", windowId, std::to_string(x), std::to_string(y), "click", "1"}));
    }
    static const json* FindIn(const json& p_dump, const std::string& p_suffix) {
        for (const json& object : p_dump["objects"]) {
            const std::string path = object["path"];
            if (path == p_suffix ||
                (path.size() > p_suffix.size() &&
                 path.compare(path.size() - p_suffix.size(), p_suffix.size(), p_suffix) == 0 &&
                 path[path.size() - p_suffix.size() - 1] == '/')) {
                return &object;
            }
        }
        return nullptr;
    }
    // The letters typed (not yet judged) in a row that the screen shows: an erased letter
    // stays in the dump at no size.
    static std::string TypedLetters(const json& p_dump, int p_row) {
        std::string letters;
        for (int box = 0; box < 5; ++box) {
            const json* letter = FindIn(p_dump, "Row" + std::to_string(p_row) + "/Box" + std::to_string(box) +
                                                    "/BlackGroup/BlackLetter");
            if (letter != nullptr && (*letter)["rect"][2].get<double>() > 1) {
                letters += letter->value("text", "");
            }
        }
        return letters;
    }

    // The expectations of one screen: which screens are open, labels (path suffix -> text),
    // objects present, and places where the screenshot shows an object's own colour.
    void Compare(const std::string& p_name, const json& p_dump, bool p_screenshot) {
        SCOPED_TRACE(p_name);
        const json expected = json::parse(ReadAll(EXPECTED / (p_name + ".json")));
        EXPECT_EQ(p_dump["screens"], expected["screens"]);
        const auto find = [&](const std::string& p_suffix) -> const json* {
            for (const json& object : p_dump["objects"]) {
                const std::string path = object["path"];
                if (path == p_suffix ||
                    (path.size() > p_suffix.size() &&
                     path.compare(path.size() - p_suffix.size(), p_suffix.size(), p_suffix) == 0 &&
                     path[path.size() - p_suffix.size() - 1] == '/')) {
                    return &object;
                }
            }
            return nullptr;
        };
        const json labels = expected.value("labels", json::object());
        const json present = expected.value("present", json::array());
        const json absent = expected.value("absent", json::array());
        const json samples = expected.value("samples", json::array());
        for (const auto& [suffix, text] : labels.items()) {
            const json* object = find(suffix);
            ASSERT_NE(object, nullptr) << "no " << suffix << " on screen";
            EXPECT_EQ(object->value("text", ""), text) << suffix;
        }
        for (const std::string suffix : present) {
            EXPECT_NE(find(suffix), nullptr) << "no " << suffix << " on screen";
        }
        for (const std::string suffix : absent) {
            EXPECT_EQ(find(suffix), nullptr) << suffix << " is on screen";
        }
        if (!p_screenshot) {
            return;
        }
        const fs::path png = dir / (p_name + ".png");
        SDL_Surface* loaded = IMG_Load(png.c_str());
        ASSERT_NE(loaded, nullptr) << IMG_GetError();
        SDL_Surface* image = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(loaded);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->w, 540);
        EXPECT_EQ(image->h, 960);
        const auto pixel = [&](int p_x, int p_y) {
            const auto* row = static_cast<const std::uint8_t*>(image->pixels) + p_y * image->pitch;
            return std::array<int, 3>{row[p_x * 4], row[p_x * 4 + 1], row[p_x * 4 + 2]};
        };
        for (const json& sample : samples) {
            const std::string suffix = sample["path"];
            const json* object = find(suffix);
            ASSERT_NE(object, nullptr) << "no " << suffix << " on screen";
            const std::string hex = object->value("color", "");
            ASSERT_GE(hex.size(), 7u) << suffix << " has no colour";
            const std::array<int, 3> want{std::stoi(hex.substr(1, 2), nullptr, 16),
                                          std::stoi(hex.substr(3, 2), nullptr, 16),
                                          std::stoi(hex.substr(5, 2), nullptr, 16)};
            const json& rect = (*object)["rect"];
            const int x = static_cast<int>(rect[0].get<double>() +
                                           rect[2].get<double>() * sample["at"][0].get<double>());
            const int y = static_cast<int>(rect[1].get<double>() +
                                           rect[3].get<double>() * sample["at"][1].get<double>());
            ASSERT_TRUE(x >= 0 && y >= 0 && x < image->w && y < image->h) << suffix;
            const auto got = pixel(x, y);
            for (int i = 0; i < 3; ++i) {
                EXPECT_NEAR(got[static_cast<std::size_t>(i)], want[static_cast<std::size_t>(i)], 6)
                    << suffix << " at " << x << "," << y << " should show " << hex;
            }
        }
        SDL_FreeSurface(image);
    }

    fs::path dir;
    fs::path output;
    std::unique_ptr<Child> xServer;
    std::string display;
    std::string windowId;
};

// Once the screen is still: a screenshot, then the dump (its file tells the test that the
// script got there).
std::string Dump(const fs::path& p_dir, const std::string& p_name, bool p_screenshot) {
    std::string lines = "settle 30\n";
    if (p_screenshot) {
        lines += "screenshot " + (p_dir / (p_name + ".png")).string() + "\n";
    }
    return lines + "dump " + (p_dir / (p_name + ".json")).string() + "\n";
}

} // namespace

// A first start, the tutorial closed, words typed on the keyboard (O and P among them), a
// won level, a rewarded ad that counts down by itself and pays its coins, a soft close that brings an
// interstitial whose close button appears by itself, a rejected row kept by Return, a row left on the
// board, a quit, a restart that finds the board as it was left, and Escape back to the dashboard.
TEST_F(RealWindowTest, APlayerSessionFromFirstStartToARestoredBoard) {
    const auto at = [&](const std::string& p_name, bool p_screenshot = true) {
        return Dump(dir, p_name, p_screenshot);
    };
    // The level words of the shipped list: TROUT, then SCOUT.
    const std::string first = "await 60 CloseTutorialScreenButton\n" + at("1-tutorial") +
                              "click CloseTutorialScreenButton\n"
                              "await 30 KeyA\n" +
                              at("1-ready", false) + // STOMP is typed
                              "await 60 Row0/Box4/GrayGroup\n"
                              "await 30 KeyA\n" +
                              at("1-game") + // TROUT is typed
                              "await 60 LevelGroup/LevelButton\n"
                              // The ad offer comes last and bounces for ever.
                              "await 30 ClaimAdRewardButton\n" +
                              at("1-result") +
                              // The rewarded ad counts down by itself, second by second.
                              "click ClaimAdRewardButton\n"
                              "await 30 HouseAdsRewarded/Card\n"
                              "await 10 Countdown Reward in 3\n"
                              "await 10 Countdown Reward in 1\n"
                              "await 10 Countdown Reward granted\n"
                              "click AdCloseButton\n"
                              // The coins fly in and the counter rolls up to the reward.
                              "await 30 ResultScreen/CoinsGroup/CoinsValueLabel 625\n" +
                              at("1-rewarded", false) +
                              "click LevelGroup/LevelButton\n"
                              "await 30 KeyA\n"
                              // A soft close of two minutes: an interstitial shows by itself.
                              "pause\n"
                              "clock +120\n"
                              "resume\n"
                              "await 30 HouseAdsInterstitial/Card\n"
                              "await 10 AdCloseButton\n" +
                              at("1-interstitial") +
                              "click AdCloseButton\n"
                              "await 30 KeyA\n" +
                              at("1-level2", false) + // GLOWS is typed
                              "await 60 Row0/Box4/YellowGroup\n"
                              "quit\n";
    auto game = StartGame("first", first);
    ASSERT_TRUE(game->Started());
    if (auto dump = AwaitDump("1-tutorial", *game)) {
        Compare("1-tutorial", *dump, true);
    }
    ASSERT_TRUE(AwaitDump("1-ready", *game));
    TypeOnTheKeyboard("stomp");
    if (auto dump = AwaitDump("1-game", *game)) {
        Compare("1-game", *dump, true);
    }
    TypeOnTheKeyboard("trout");
    if (auto dump = AwaitDump("1-result", *game)) {
        Compare("1-result", *dump, true);
    }
    if (auto dump = AwaitDump("1-rewarded", *game)) {
        Compare("1-rewarded", *dump, false);
    }
    if (auto dump = AwaitDump("1-interstitial", *game)) {
        Compare("1-interstitial", *dump, true);
    }
    ASSERT_TRUE(AwaitDump("1-level2", *game));
    // Not a word: Return keeps the row for mending, and Backspace frees it.
    TypeOnTheKeyboard("zqxjk");
    PressOnTheKeyboard(
        {"key", "--delay", "120", "BackSpace", "BackSpace", "BackSpace", "BackSpace", "BackSpace"});
    TypeOnTheKeyboard("glows");
    EXPECT_EQ(game->Wait(RUN_BOUND), std::optional<int>(0)) << ReadAll(output);
    const std::string firstLog = ReadAll(output);
    EXPECT_EQ(firstLog.find("[LevelWord]"), std::string::npos) << "the level word reached the terminal";

    const std::string second = "await 60 LevelButton\n" + at("2-dashboard") +
                               "click LevelButton\n"
                               "await 30 KeyA\n"
                               "await 30 Row0/Box4/YellowGroup\n" +
                               at("2-restored") +
                               // Escape is the back button: home to the dashboard.
                               "await 30 LevelButton\n" + at("2-back", false) + "quit\n";
    game = StartGame("second", second);
    ASSERT_TRUE(game->Started());
    if (auto dump = AwaitDump("2-dashboard", *game)) {
        Compare("2-dashboard", *dump, true);
    }
    if (auto dump = AwaitDump("2-restored", *game)) {
        Compare("2-restored", *dump, true);
    }
    PressOnTheKeyboard({"key", "Escape"});
    if (auto dump = AwaitDump("2-back", *game)) {
        Compare("2-back", *dump, false);
    }
    EXPECT_EQ(game->Wait(RUN_BOUND), std::optional<int>(0)) << ReadAll(output);
}

// Return on rows the board cannot take, then six wrong rows, a quit by Ctrl+C under the
// game-over pop-up, and a restart: the level is still lost, the keyboard cannot change its
// last row, and try again starts it anew.
TEST_F(RealWindowTest, ALostLevelComesBackLostAfterAQuitAndReturnKeepsARowItCannotTake) {
    const auto at = [&](const std::string& p_name, bool p_screenshot = false) {
        return Dump(dir, p_name, p_screenshot);
    };
    // Six words of the dictionary that end in a letter the first level's TROUT lacks.
    std::string sixRows;
    int row = 0;
    for (const char* word : {"CRANE", "SLICE", "BLIMP", "WHISK", "NYMPH", "GLAND"}) {
        sixRows += std::string("type ") + word + "\nkey Return\nawait 60 Row" + std::to_string(row++) +
                   "/Box4/GrayGroup\n";
    }
    const std::string first =
        "await 60 CloseTutorialScreenButton\n"
        "click CloseTutorialScreenButton\n"
        "await 30 KeyA\n" +
        at("3-ready") + // ZQX and Return
        "await 30 Toast/Panel/Message Not enough letters\n" + at("3-short") +
        // JK: five letters, no word
        "await 30 NotAWordButton\n" + at("3-notaword") +
        // Return, then Backspace brings the submit button back
        "await 30 SubmitButton\n" + at("3-kept") +
        "click KeyBackspace\nclick KeyBackspace\nclick KeyBackspace\nclick KeyBackspace\n" + sixRows +
        "await 30 TryAgainButton\n" + at("3-gameover", true) +
        // Ctrl+C ends the run from outside.
        "wait 300\n";
    auto game = StartGame("lost", first);
    ASSERT_TRUE(game->Started());
    ASSERT_TRUE(AwaitDump("3-ready", *game));
    TypeOnTheKeyboard("zqx");
    if (auto dump = AwaitDump("3-short", *game)) {
        Compare("3-short", *dump, false);
        EXPECT_EQ(TypedLetters(*dump, 0), "ZQX") << "fewer than five letters stay";
    }
    PressOnTheKeyboard({"type", "--delay", "120", "jk"});
    ASSERT_TRUE(AwaitDump("3-notaword", *game));
    PressOnTheKeyboard({"key", "Return"});
    PressOnTheKeyboard({"key", "BackSpace"});
    if (auto dump = AwaitDump("3-kept", *game)) {
        Compare("3-kept", *dump, false);
        EXPECT_EQ(TypedLetters(*dump, 0), "ZQXJ") << "Return kept the word that is none";
    }
    if (auto dump = AwaitDump("3-gameover", *game)) {
        Compare("3-gameover", *dump, true);
    }
    game->Signal(SIGINT);
    EXPECT_EQ(game->Wait(RUN_BOUND), std::optional<int>(0)) << ReadAll(output);

    const std::string second = "await 60 LevelButton\n"
                               "click LevelButton\n"
                               "await 30 TryAgainButton\n" +
                               at("4-lost-again", true) +
                               // Keys, then a click on STATS that lands after them.
                               "await 30 StatisticsScreen/ScreenObject/Card/CloseButton\n" +
                               at("4-after-keys") +
                               "click StatisticsScreen/ScreenObject/Card/CloseButton\n"
                               "await 30 TryAgainButton\n"
                               "click TryAgainButton\n"
                               "await 30 HelpButton\n" +
                               at("4-tried-again") + "quit\n";
    windowId.clear();
    game = StartGame("lost-again", second);
    ASSERT_TRUE(game->Started());
    std::optional<json> lostAgain = AwaitDump("4-lost-again", *game);
    ASSERT_TRUE(lostAgain);
    Compare("4-lost-again", *lostAgain, true);
    PressOnTheKeyboard({"key", "--delay", "120", "BackSpace", "BackSpace", "a", "Return"});
    ClickOnTheWindow(*lostAgain, "GameOverScreen/ScreenObject/Card/StatisticsButton");
    if (auto dump = AwaitDump("4-after-keys", *game)) {
        Compare("4-after-keys", *dump, false);
    }
    if (auto dump = AwaitDump("4-tried-again", *game)) {
        Compare("4-tried-again", *dump, false);
        EXPECT_EQ(TypedLetters(*dump, 0), "");
    }
    EXPECT_EQ(game->Wait(RUN_BOUND), std::optional<int>(0)) << ReadAll(output);
}

// Escape, the phone's back button, closes the pop-ups that open from the dashboard and the
// result screen, back to the screen they were opened over.
TEST_F(RealWindowTest, EscapeClosesTheStatisticsAndTheMeaningPopUps) {
    const auto at = [&](const std::string& p_name) { return Dump(dir, p_name, false); };
    // The first level's word of the shipped list is TROUT.
    const std::string script = "await 60 StatisticsButton\n"
                               "click StatisticsButton\n"
                               "await 30 StatisticsScreen/ScreenObject/Card/CloseButton\n" +
                               at("3-statistics") +
                               // Reachable again once the pop-up has gone.
                               "await 30 StatisticsButton\n" + at("3-statistics-closed") +
                               "click LevelButton\n"
                               "await 30 KeyA\n"
                               "type TROUT\n"
                               "click SubmitButton\n"
                               "await 60 MeaningButton\n"
                               "click MeaningButton\n"
                               "await 30 MeaningScreen/ScreenObject/Card/CloseButton\n" +
                               at("3-meaning") + "await 30 MeaningButton\n" + at("3-meaning-closed") +
                               "quit\n";
    fs::create_directories(dir / "data" / "Data");
    std::ofstream(dir / "data" / "Data" / "GameplayData.qdat.dev") << R"({"_wasTutorialShown":true})";
    auto game = StartGame("popups", script);
    ASSERT_TRUE(game->Started());
    const auto screens = [&](const std::string& p_name) {
        const std::optional<json> dump = AwaitDump(p_name, *game);
        return dump ? (*dump)["screens"] : json();
    };
    EXPECT_EQ(screens("3-statistics"), json::array({"DashboardScreen", "StatisticsScreen"}));
    PressOnTheKeyboard({"key", "Escape"});
    EXPECT_EQ(screens("3-statistics-closed"), json::array({"DashboardScreen"}));
    EXPECT_EQ(screens("3-meaning"), json::array({"ResultScreen", "MeaningScreen"}));
    PressOnTheKeyboard({"key", "Escape"});
    EXPECT_EQ(screens("3-meaning-closed"), json::array({"ResultScreen"}));
    EXPECT_EQ(game->Wait(RUN_BOUND), std::optional<int>(0)) << ReadAll(output);
}
