/*
 * Drives the app loop headless: short scripts type, click, wait, take screenshots and dump the UI,
 * and the tests check the labels, pixels, JSON, frame counts and clocks that result. The fixture
 * opens an AppLoop at a fifth of the 1080 by 1920 canvas, builds a TestScene between Open and
 * Start, and feeds script text through Script::Parse to ScriptRunner. Input shows up either as
 * button presses that change the scene's labels, or as debug keys and pauses that AppProbe appends
 * to g_trace. The last two suites need no loop and check AppLoop's safe area and sleep arithmetic
 * on plain numbers.
 */
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "UiSceneHelpers.h"
#include "platform/io/Clipboard.h"
#include "platform/io/MainThread.h"
#include "platform/io/WallClock.h"
#include "platform/loop/AppLoop.h"
#include "platform/loop/Input.h"
#include "platform/loop/ScriptRunner.h"
#include "platform/loop/SignalFlags.h"
#include "platform/scene/Tasks.h"
#include "platform/scene/Time.h"
#include "platform/sdk/HouseAdsFullScreenView.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/UiDump.h"
#include "support/EngineTest.h"

using namespace engine;
using namespace ui_test;

namespace {
// Events in the order they happened, each followed by a space, so one string comparison checks
// both order and count. SetUp clears it for each test.
std::string g_trace;

const Color BACKGROUND = Color::FromHex(0x202830);
const Color KEY = Color::FromHex(0x808890);
const Color SUBMIT = Color::FromHex(0x30A050);

// Records pauses and the debug key O as the game's listeners would see them.
class AppProbe : public Component {
    void Update() override {
        if (Input::GetKeyDown(KeyCode::O)) {
            g_trace += "O ";
        }
    }
    void OnApplicationPause(bool p_paused) override { g_trace += p_paused ? "pause " : "resume "; }
};

Button& MakeButton(GameObject& p_parent, const std::string& p_name, Vec2 p_position, Vec2 p_size,
                   Color p_color) {
    Image& image = MakeImage(p_parent, p_name, p_position, p_size, p_color, Image::Shape::RoundedRectangle);
    Button& button = image.gameObject().AddComponent<Button>();
    button.targetGraphic = &image;
    return button;
}

Text& MakeLabel(GameObject& p_parent, const std::string& p_name, Vec2 p_position, const std::string& p_text) {
    Text& text = MakeBox(p_parent, p_name, p_position, {900, 160}).AddComponent<Text>();
    text.text = p_text;
    text.fontSize = 120;
    return text;
}

// A word row, three letter keys and backspace, a submit button; a pop-up canvas that is off.
struct TestScene {
    Text* typed = nullptr;
    Text* submitted = nullptr;
    Button* submit = nullptr;
    GameObject* popup = nullptr;

    TestScene() {
        GameObject& canvas = MakeCanvas("Canvas");
        canvas.AddComponent<AppProbe>();
        MakeImage(canvas, "Background", {0, 0}, {1080, 1920}, BACKGROUND);
        typed = &MakeLabel(canvas, "Typed", {0, 600}, "");
        submitted = &MakeLabel(canvas, "Submitted", {0, 300}, "none");
        GameObject& keyboard = MakeBox(canvas, "Keyboard", {0, -400}, {1080, 300});
        // Centres run -375, -175, 25, 225 and, for backspace, 425. Keys 150 wide at steps of 200
        // leave gaps of 50 and reach from -450 to 500, inside the canvas's half width of 540.
        float x = -375;
        for (const char* letter : {"A", "B", "C", "O"}) {
            Button& key = MakeButton(keyboard, std::string("Key") + letter, {x, 0}, {150, 200}, KEY);
            // The listeners keep this, so the TestScene must stay where it was built; the fixture
            // holds it by unique_ptr.
            key.AddListener([this, l = std::string(letter)] { typed->text += l; });
            x += 200;
        }
        Button& backspace = MakeButton(keyboard, "KeyBackspace", {x, 0}, {150, 200}, KEY);
        backspace.AddListener([this] {
            // pop_back on an empty string is undefined, and backspace may well be pressed with
            // nothing typed.
            if (!typed->text.empty()) {
                typed->text.pop_back();
            }
        });
        submit = &MakeButton(canvas, "SubmitButton", {0, -750}, {600, 180}, SUBMIT);
        submit->AddListener([this] { submitted->text = typed->text; });

        popup = &MakeCanvas("Popup", 10);
        MakeImage(*popup, "Blocker", {0, 0}, {1080, 1920}, Color{0, 0, 0, 0.5f});
        popup->SetActive(false);
    }
};

// Reads four bytes per pixel, so the surface must be in a 32-bit format. Rows are found by pitch,
// which is in bytes and may include padding beyond the width. Alpha is not read but set to 1.
Color PixelOf(SDL_Surface* p_surface, int p_x, int p_y) {
    Uint32 value = 0;
    SDL_memcpy(&value, static_cast<Uint8*>(p_surface->pixels) + p_y * p_surface->pitch + p_x * 4, 4);
    Uint8 r = 0, g = 0, b = 0;
    SDL_GetRGB(value, p_surface->format, &r, &g, &b);
    return {r / 255.0f, g / 255.0f, b / 255.0f, 1};
}

// 0.02 allows a channel to be off by 5 steps of 255, which leaves room for rounding in drawing and
// in the PNG. Alpha is not compared.
bool Near(Color p_a, Color p_b) {
    return std::fabs(p_a.r - p_b.r) < 0.02f && std::fabs(p_a.g - p_b.g) < 0.02f &&
           std::fabs(p_a.b - p_b.b) < 0.02f;
}

class HeadlessRunTest : public fivefold_test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        g_trace.clear();
        // The pid in the name keeps test processes that run side by side out of each other's
        // folder.
        dir = std::filesystem::temp_directory_path() / ("fivefold_run_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        AppLoop::Options options;
        options.headless = true;
        options.assetsDir = AssetsDir();
        options.width = 216; // a fifth of the reference canvas
        options.height = 384;
        loop = std::make_unique<AppLoop>(options);
        std::string error;
        // A failed assertion leaves SetUp here with scene still null, so nothing below may be
        // needed by TearDown; resetting an empty pointer does no harm.
        ASSERT_TRUE(loop->Open(error)) << error;
        scene = std::make_unique<TestScene>();
        loop->Start();
    }
    // Puts back what is shared by the whole process: the screen-name hook, the signal handlers and
    // the screen size. Dropping scene destroys no game object, as TestScene holds only plain
    // pointers to them.
    void TearDown() override {
        loop.reset();
        scene.reset();
        UiDump::openScreenNames = nullptr;
        SignalFlags::Uninstall();
        Screen::SetSize(1080, 1920);
        std::filesystem::remove_all(dir);
        EngineTest::TearDown();
    }

    // The whole text is parsed before the first line runs, so a syntax error leaves the scene
    // untouched, while an error at run time comes after the lines before it took effect. Both are
    // reported through p_error.
    bool Run(const std::string& p_text, ScriptError& p_error) {
        Script script;
        if (!Script::Parse(p_text, script, p_error)) {
            return false;
        }
        return ScriptRunner(*loop, {}).Run(script, p_error);
    }
    // A failed ASSERT leaves only this helper: the calling test goes on with its own checks.
    void RunOk(const std::string& p_text) {
        ScriptError error;
        ASSERT_TRUE(Run(p_text, error)) << error.line << ": " << error.message;
    }

    std::filesystem::path dir;
    std::unique_ptr<AppLoop> loop;
    std::unique_ptr<TestScene> scene;
};
} // namespace

TEST_F(HeadlessRunTest, ScriptTypesClicksAndRecordsWhatIsOnScreen) {
    UiDump::openScreenNames = [] { return std::vector<std::string>{"Game", "Tutorial"}; };
    engine::Clipboard::SetText("Fivefold 1 1/6\n\U0001F7E9");
    const auto shot = dir / "shot.png";
    const auto tree = dir / "tree.json";
    // The label goes AB, ABC, AB, ABO. Lower-case letters press the upper-case keys, and the click
    // then copies the label to Submitted.
    RunOk("type ab\nkey C\nkey BackSpace\nkey o\nclick SubmitButton\nwait 0.5\n"
          "screenshot " +
          shot.string() + "\ndump " + tree.string() + "\n");

    EXPECT_EQ(scene->typed->text, "ABO");
    EXPECT_EQ(scene->submitted->text, "ABO");
    EXPECT_EQ(g_trace, "pause ") << "the typed O never reaches Input's debug keys; the end pauses";
    EXPECT_TRUE(loop->QuitRequested());

    SDL_Surface* loaded = IMG_Load(shot.c_str());
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    // A loaded PNG may have three bytes per pixel or a palette; RGB888 in SDL is a 32-bit format,
    // as PixelOf needs.
    SDL_Surface* image = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGB888, 0);
    SDL_FreeSurface(loaded);
    ASSERT_EQ(image->w, 216);
    ASSERT_EQ(image->h, 384);
    // Canvas (540, 210) is the submit button's centre; (100, 1800) the background; the key
    // "A" sits at canvas (165, 560).
    EXPECT_TRUE(Near(PixelOf(image, 108, 342), SUBMIT)) << PixelOf(image, 108, 342).Hex();
    // Canvas units shrink by five and y turns over, since image rows count from the top: (100,
    // 1800) is pixel (20, 384 - 360 = 24), and (165, 560) is (33, 384 - 112 = 272).
    EXPECT_TRUE(Near(PixelOf(image, 20, 24), BACKGROUND));
    EXPECT_TRUE(Near(PixelOf(image, 33, 272), KEY));
    int bright = 0; // the "ABO" label's box spans canvas y 1480..1640: pixels 56..88
    for (int y = 56; y < 88; ++y) {
        for (int x = 0; x < 216; ++x) {
            // The background's red is 0x20, about 0.13, so only the glyphs can pass 0.8.
            bright += PixelOf(image, x, y).r > 0.8f ? 1 : 0;
        }
    }
    EXPECT_GT(bright, 40);
    SDL_FreeSurface(image);

    std::ifstream in(tree);
    const auto dump = nlohmann::json::parse(in);
    EXPECT_EQ(dump["screens"], nlohmann::json({"Game", "Tutorial"}));
    EXPECT_EQ(dump["clipboard"], "Fivefold 1 1/6\n\U0001F7E9") << "a headless copy shows in the dump";
    std::map<std::string, nlohmann::json> byPath;
    for (const auto& object : dump["objects"]) {
        byPath[object["path"]] = object;
    }
    EXPECT_EQ(byPath["Canvas/Typed"]["text"], "ABO");
    EXPECT_EQ(byPath["Canvas/Submitted"]["text"], "ABO");
    EXPECT_EQ(byPath["Canvas/SubmitButton"]["interactable"], true);
    EXPECT_EQ(byPath["Canvas/SubmitButton"]["color"], "#30A050FF");
    // Pixels from the top left: the centre (108, 342) less half of 120 by 36, which is the
    // button's 600 by 180 divided by five.
    EXPECT_EQ(byPath["Canvas/SubmitButton"]["rect"], nlohmann::json({48.0, 324.0, 120.0, 36.0}));
    EXPECT_FALSE(byPath.contains("Popup/Blocker")) << "inactive objects are not listed";
}

TEST_F(HeadlessRunTest, PhysicalKeysPressOnlyWhatAFingerCouldReach) {
    scene->popup->SetActive(true);
    // In the first test the key on screen took the o. Here none can be reached, so it falls
    // through to Input, where AppProbe sees it in a frame's Update; the pause comes from the end
    // of the run.
    RunOk("key A\nkey BackSpace\nkey o\nframes 1\n");
    EXPECT_EQ(scene->typed->text, "") << "the pop-up covers the keys";
    EXPECT_EQ(g_trace, "O pause ") << "debug keys still reach Input";
}

TEST_F(HeadlessRunTest, PhysicalKeysPressNothingWhileAFullScreenAdIsShown) {
    // The ad's canvas lies above every other one, so no key on screen can be reached.
    auto ad = std::make_shared<int>(0);
    engine::HouseAdsFullScreenView::Options options;
    // Only the lifetime of this int matters: the view watches it, so letting go of it below stands
    // for the end of the ad.
    options.owner = ad;
    engine::HouseAdsFullScreenView::Create(options);
    loop->Events().PressKey(KeyCode::A);
    loop->Events().PressKey(KeyCode::Return);
    EXPECT_EQ(scene->typed->text, "");
    EXPECT_EQ(scene->submitted->text, "none");
    ad.reset(); // the view removes itself once its ad is gone
    RunOk("frames 2\n");
    loop->Events().PressKey(KeyCode::A);
    EXPECT_EQ(scene->typed->text, "A");
}

TEST_F(HeadlessRunTest, EnterPressesTheSubmitButtonOnlyWhenItIsInteractable) {
    // Set by hand so that a submit that should not happen would show as CAB instead of "none".
    scene->typed->text = "CAB";
    scene->submit->SetInteractable(false);
    loop->Events().PressKey(KeyCode::Return);
    EXPECT_EQ(scene->submitted->text, "none");
    scene->submit->SetInteractable(true);
    loop->Events().PressKey(KeyCode::Return);
    EXPECT_EQ(scene->submitted->text, "CAB");
}

TEST_F(HeadlessRunTest, BadLinesAtRunTimeStopWithTheirNumber) {
    ScriptError error;
    EXPECT_FALSE(Run("type a\nclick Nothing\ntype b\n", error));
    EXPECT_EQ(error.line, 2);
    EXPECT_EQ(error.message, "click: no active object named 'Nothing'");
    EXPECT_EQ(scene->typed->text, "A") << "the run stopped at the bad line";

    // The letter is turned into the object name KeyZ, which the scene lacks, so a typed letter
    // without a key fails like a click on a missing name.
    EXPECT_FALSE(Run("type az\n", error));
    EXPECT_EQ(error.line, 1);
    EXPECT_EQ(error.message, "type: no active object named 'KeyZ'");

    EXPECT_FALSE(Run("frames 1\nscreenshot /nonexistent/dir/x.png\n", error));
    EXPECT_EQ(error.line, 2);
    // rfind from position 0 finds only a match at the very start, so whatever follows the path in
    // the message is left open.
    EXPECT_EQ(error.message.rfind("screenshot: cannot write /nonexistent/dir/x.png", 0), 0u) << error.message;
}

// await runs frames until a state holds; on its bound the run stops with the line's number.
TEST_F(HeadlessRunTest, AwaitWaitsForAStateAndFailsOnItsBound) {
    ScriptError error;
    // The label Typed exists but is empty, so this fails on the text and not on the name.
    EXPECT_FALSE(Run("await 0.5 Typed NEVER\n", error));
    EXPECT_EQ(error.line, 1);
    EXPECT_EQ(error.message, "await: 'Typed' reading 'NEVER' is not on screen after 0.5 s");

    Tasks::DelayedCall(0.5, [this] { scene->typed->text = "LATE"; });
    const auto frames = loop->FramesRun();
    RunOk("await 2 Typed LATE\n");
    // Half a second is 30 frames at sixty a second, far from the 120 that the bound of 2 s allows.
    // One frame either way is left for where the delayed call lands.
    EXPECT_NEAR(static_cast<double>(loop->FramesRun() - frames), 30, 1) << "it ran until the label changed";
}

TEST_F(HeadlessRunTest, WaitRunsSixtyFramesASecondOfGameTime) {
    const auto frames = loop->FramesRun();
    const double time = Time::time();
    RunOk("wait 1\nframes 5\nwait 0\n");
    // 60 frames for the second, 5 by count and none for "wait 0"; the end of the script adds no
    // frame of its own.
    EXPECT_EQ(loop->FramesRun() - frames, 65);
    EXPECT_NEAR(Time::time() - time, 65.0 / 60.0, 1e-9);
}

// A thread that answers after a moment of real time, as a server does: sync runs its frames
// in real time, so the answer lands within it, at the game time it arrived.
TEST_F(HeadlessRunTest, SyncRunsSixtyFramesASecondOfRealTime) {
    const auto frames = loop->FramesRun();
    const double start = Time::time();
    double answeredAt = -1;
    std::thread server([&answeredAt] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        // The callback runs on the main thread when the loop takes it up, so answeredAt is written
        // there and needs no lock.
        MainThread::Post([&answeredAt] { answeredAt = Time::time(); });
    });
    RunOk("sync 1.5\n");
    // Joined before the assertion below, which may leave the test early: destroying a thread that
    // is still joinable ends the process.
    server.join();
    EXPECT_EQ(loop->FramesRun() - frames, 90);
    ASSERT_GE(answeredAt, 0) << "the answer came after the sync";
    // The answer is sent after 0.3 s, about 18 frames in, and 0.25 leaves some slack. Frames run
    // as fast as possible would have passed all 1.5 s of game time before it came.
    EXPECT_GT(answeredAt - start, 0.25) << "game time kept to real time";
}

TEST_F(HeadlessRunTest, ClockMovesTheWallClockWithoutRunningFrames) {
    const auto start = WallClock::UtcNow();
    const auto frames = loop->FramesRun();
    RunOk("clock +90\nframes 6\n");
    EXPECT_EQ(loop->FramesRun() - frames, 6);
    // So tight a bound holds only because UtcNow follows the frames run and not the host's clock,
    // which would add the real time spent between the two calls.
    const double moved = std::chrono::duration<double>(WallClock::UtcNow() - start).count();
    EXPECT_NEAR(moved, 90.1, 1e-6) << "90 s forward, then six frames of 1/60 s";
}

TEST_F(HeadlessRunTest, PauseAndResumeAreDeliveredOnceAndQuitEndsTheRun) {
    // A second pause or resume in a row adds nothing, so five lines leave three entries. The run
    // also ends paused already, so its closing pause adds no fourth.
    RunOk("pause\npause\nresume\nresume\npause\nquit\ntype abc\n");
    EXPECT_EQ(g_trace, "pause resume pause ");
    EXPECT_EQ(scene->typed->text, "") << "nothing runs after quit";
    EXPECT_TRUE(loop->QuitRequested());
    loop->Close();
    EXPECT_EQ(g_trace, "pause resume pause ") << "already paused: closing adds nothing";
}

TEST_F(HeadlessRunTest, SignalsPauseBeforeQuittingOrStopping) {
    // Must come before the raises: by default SIGTSTP would stop the test process and SIGTERM
    // would end it.
    SignalFlags::Install();
    std::string stops;
    // Takes the place of the real stop, which would halt the test run. It refers to a local
    // string, so it must not be called once the test body has ended.
    loop->Events().stopProcess = [&] {
        stops += "stopped ";
        g_trace += "stopped ";
    };
    // The raise leaves the trace alone; the next frame acts on it. The pause has to come before
    // the stop, since a stopped process can do nothing more, and the resume follows once the stop
    // returns.
    std::raise(SIGTSTP);
    loop->RunFrames(1);
    EXPECT_EQ(g_trace, "pause stopped resume ");
    EXPECT_FALSE(loop->QuitRequested());

    g_trace.clear();
    std::raise(SIGTERM);
    loop->RunFrames(1);
    EXPECT_EQ(g_trace, "pause ");
    EXPECT_TRUE(loop->QuitRequested());
    loop->RunFrames(3);
    // Still one entry: the first signal was used up by its frame, and quitting does not go through
    // the stop hook.
    EXPECT_EQ(stops, "stopped ");
}

// A phone's insets (pixels) against the screen's safe area: y up from the canvas's bottom,
// and bars of a letterboxed canvas count against the insets they already cover.
TEST(AppLoopSafeAreaTest, InsetsLeaveTheCanvasAreaNoNotchCovers) {
    const Vec2 reference{1080, 1920};
    struct Case {
        const char* what;
        int width, height;
        Window::Insets insets;
        Rect expected;
    };
    // Insets are listed top, right, bottom, left. In the first case 2532 - 141 - 102 leaves 2289.
    // At 1080 by 3000 the canvas is 2640 high with bars of 180: insets of 100 vanish in them, and
    // one of 300 takes only 120 more, leaving 2520. Insets that meet give a height of 0, never a
    // negative one.
    const Case cases[] = {
        {"a notch and a home indicator", 1170, 2532, {141, 0, 102, 0}, {0, 102, 1170, 2289}},
        {"landscape-like side insets", 1170, 2532, {0, 30, 0, 60}, {60, 0, 1080, 2532}},
        {"bars wider than the insets", 1080, 3000, {100, 0, 100, 0}, {0, 0, 1080, 2640}},
        {"an inset beyond the bar", 1080, 3000, {300, 0, 0, 0}, {0, 0, 1080, 2520}},
        {"insets that meet", 1170, 2532, {1500, 0, 1500, 0}, {0, 1500, 1170, 0}},
    };
    for (const Case& c : cases) {
        const Vec2 canvas = CanvasScaler::CanvasSize(c.width, c.height, reference);
        const Letterbox box = Letterbox::Fit(c.width, c.height, canvas);
        const Rect area = AppLoop::SafeArea(box, c.width, c.height, c.insets);
        EXPECT_NEAR(area.x, c.expected.x, 0.5) << c.what;
        EXPECT_NEAR(area.y, c.expected.y, 0.5) << c.what;
        EXPECT_NEAR(area.width, c.expected.width, 0.5) << c.what;
        EXPECT_NEAR(area.height, c.expected.height, 0.5) << c.what;
    }
}

TEST(AppLoopSleepTest, SleepsUntilTheNextDueTaskOnlyWhenNothingAnimates) {
    const double last = 100; // real seconds, when the last frame ran
    const double game = 40;  // game time then
    const double forever = std::numeric_limits<double>::infinity();
    const Tasks::Wake none{forever};
    EXPECT_EQ(AppLoop::SleepDeadline(true, none, last, game, forever), last) << "busy: no sleep";
    EXPECT_EQ(AppLoop::SleepDeadline(false, Tasks::Wake{forever, true, false}, last, game, forever), last)
        << "a task waits for the next frame";
    // Infinity stands for no deadline, so with nothing due the earlier of it and the caller's end
    // wins.
    EXPECT_EQ(AppLoop::SleepDeadline(false, none, last, game, forever), forever) << "until an event comes";
    EXPECT_EQ(AppLoop::SleepDeadline(false, none, last, game, 103), 103) << "the caller's end";
    // Tasks are due in game time but the deadline is in real seconds: 42.5 is 2.5 after 40, so 100
    // + 2.5. A task due at 39 would give 99, which is held at the last frame's time.
    EXPECT_DOUBLE_EQ(AppLoop::SleepDeadline(false, Tasks::Wake{42.5}, last, game, forever), 102.5);
    EXPECT_DOUBLE_EQ(AppLoop::SleepDeadline(false, Tasks::Wake{39}, last, game, forever), last) << "overdue";
    // The task due at 50 alone would allow sleeping until 110, but a condition has no due time, so
    // the poll interval cuts the sleep short.
    EXPECT_DOUBLE_EQ(AppLoop::SleepDeadline(false, Tasks::Wake{50, false, true}, last, game, forever),
                     last + AppLoop::POLL_INTERVAL)
        << "a waiting condition is polled";
}
