/*
 * Turns the command line into options and runs the game from start-up to exit code. ParseOptions
 * fills an Options, and Run takes it through a strict order: script and folders, log and settings,
 * SDL, the loop with its hooks, then the first scene. From there either a script or the player
 * drives the loop until it ends, and teardown goes in reverse, with the SDKs and audio released
 * before SDL quits. The small functions at the top are hooks that the loop and the UI dump call
 * back to learn which screens are queued or shown.
 */
#include "app/Application.h"

#include <SDL2/SDL.h>
#include <spdlog/spdlog.h>

#include <cstdio>
#include <cstdlib>

#include "app/Scenes.h"
#include "net/WebSocketsManager.h"
#include "platform/audio/Audio.h"
#include "platform/audio/AudioBackend.h"
#include "platform/io/Log.h"
#include "platform/io/Paths.h"
#include "platform/io/Settings.h"
#include "platform/loop/AppLoop.h"
#include "platform/loop/Script.h"
#include "platform/loop/ScriptRunner.h"
#include "platform/loop/SignalFlags.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/SceneManager.h"
#include "platform/sdk/AdSdk.h"
#include "platform/sdk/AnalyticsSdk.h"
#include "platform/sdk/SocialSdk.h"
#include "platform/ui/UiDump.h"
#include "screens/BoardManager.h"
#include "screens/ScreenBase.h"
#include "screens/ScreenRegistry.h"
#include "screens/ScreensManager.h"

namespace {
// Dumps name the open screens, bottom to top, by their registered class names
// ("DashboardScreen").
std::vector<std::string> OpenScreenNames() {
    std::vector<std::string> names;
    if (auto* manager = Tessory::Managers::ScreensManager::Instance()) {
        // A screen missing from the registry falls back to its object's name, so the result still
        // has one entry per queued screen.
        for (const Tessory::Managers::ScreenBase* screen : manager->_queuedScreensList) {
            const auto* entry = Tessory::Managers::ScreenRegistry::Find(screen->cachedScreenName);
            names.push_back(entry != nullptr ? entry->className : screen->gameObject().Name());
        }
    }
    return names;
}

// What a frame shows, for the start-up benchmark: the queued screens whose content is on
// ("GameScreen+TutorialScreen"), or "none".
std::string ShownScreens() {
    std::string shown;
    if (auto* manager = Tessory::Managers::ScreensManager::Instance()) {
        for (const Tessory::Managers::ScreenBase* screen : manager->_queuedScreensList) {
            // Queued screens that are not open yet are skipped, and the "+" goes in only once a
            // name is there, so one open screen gives its bare name.
            if (screen->IsScreenOpen()) {
                shown += (shown.empty() ? "" : "+") + screen->gameObject().Name();
            }
        }
    }
    return shown.empty() ? "none" : shown;
}

// Writes straight to stderr because several failures come before the log is started.
void Fail(const std::string& p_message) {
    std::fprintf(stderr, "fivefold: %s\n", p_message.c_str());
}
} // namespace

// Built twice in a scripted run, once for the loop and once for the script runner, so both follow
// the same key rules. The handlers look the managers up at each press, which lets this run before
// any scene exists.
engine::KeyboardConvention Application::Keyboard() {
    engine::KeyboardConvention keys;
    keys.letterKeyPrefix = "Key";
    keys.backspaceKeyName = "KeyBackspace";
    // Return acts on the board wherever its submit button, or the red not-a-word button that
    // takes its place after a rejected row, can be reached; a row it cannot submit stays.
    keys.submitButtonNames = {"SubmitButton", "NotAWordButton"};
    keys.submitKey = [] {
        if (auto* board = Tessory::Managers::BoardManager::Instance()) {
            board->SubmitKeyPressed();
        }
    };
    // What back does on each screen is the screen registry's to say.
    keys.back = [] {
        auto* screens = Tessory::Managers::ScreensManager::Instance();
        // False tells the caller that nothing handled back, which is also the answer while there
        // is no screens manager.
        return screens != nullptr && screens->Back();
    };
    return keys;
}

bool Application::FirstScreensShown() {
    auto* manager = Tessory::Managers::ScreensManager::Instance();
    // An empty queue counts as not ready; without this test the loop below would find nothing
    // closed and report true before any screen was queued.
    if (manager == nullptr || manager->_queuedScreensList.empty()) {
        return false;
    }
    for (const Tessory::Managers::ScreenBase* screen : manager->_queuedScreensList) {
        if (!screen->IsScreenOpen()) {
            return false;
        }
    }
    return true;
}

std::string Application::Usage() {
    return "Usage: fivefold [options]\n"
           "  --headless              no window and no audio device; a manual clock at 60 Hz,\n"
           "                          faster than real time\n"
           "  --script FILE           play the commands in FILE, then quit\n"
           "  --data-dir DIR          keep saves and preferences in DIR\n"
           "  --assets DIR            read the game's data (fonts, words, sounds) from DIR\n"
           "  --screenshot-on-exit FILE.png\n"
           "                          save the last frame as PNG when the game ends\n"
           "  --size WxH              window size in points (default 540x960); headless, the\n"
           "                          size of screenshots in pixels\n"
           "  --help                  show this text\n"
           "Script commands, one a line ('#' starts a comment):\n"
           "  wait S, sync S, await S NAME [TEXT], settle S, frames N, type LETTERS, key NAME,\n"
           "  click NAME, pause, resume,\n"
           "  clock +S, screenshot FILE.png, dump FILE.json, quit\n"
           "Exit codes: 0 done, 1 script error, 2 bad options.\n";
}

// Stops at the first bad argument with its reason in p_error; p_options then holds whatever was
// read up to that point, so use it only after true.
bool Application::ParseOptions(const std::vector<std::string>& p_arguments, Options& p_options,
                               std::string& p_error) {
    p_options = {};
    for (std::size_t i = 0; i < p_arguments.size(); ++i) {
        std::string name = p_arguments[i];
        std::optional<std::string> value;
        // Accepts "--size=450x975" as well as "--size 450x975". Only names starting with "--" are
        // split, so "-h=1" stays whole and ends up as an unknown option.
        if (const auto equals = name.find('='); name.rfind("--", 0) == 0 && equals != std::string::npos) {
            value = name.substr(equals + 1);
            name = name.substr(0, equals);
        }
        auto takeValue = [&](std::optional<std::filesystem::path>& p_target) {
            if (!value) {
                // The next argument is not taken when it looks like an option: "--script
                // --headless" reports that --script needs a value. A value that really begins with
                // "--" has to be given with "=".
                if (i + 1 >= p_arguments.size() || p_arguments[i + 1].rfind("--", 0) == 0) {
                    p_error = name + " needs a value";
                    return false;
                }
                // Moving i here makes the outer loop skip the argument just used as a value.
                value = p_arguments[++i];
            }
            // Catches "--script=" as well as an empty separate argument.
            if (value->empty()) {
                p_error = name + " needs a value";
                return false;
            }
            p_target = *value;
            return true;
        };
        auto noValue = [&](bool& p_flag) {
            if (value) {
                p_error = name + " takes no value";
                return false;
            }
            p_flag = true;
            return true;
        };
        bool ok = false;
        if (name == "--headless") {
            ok = noValue(p_options.headless);
        } else if (name == "--help" || name == "-h") {
            ok = noValue(p_options.help);
        } else if (name == "--script") {
            ok = takeValue(p_options.script);
        } else if (name == "--data-dir") {
            ok = takeValue(p_options.dataDir);
        } else if (name == "--assets") {
            ok = takeValue(p_options.assetsDir);
        } else if (name == "--size") {
            // takeValue writes paths, so the size text passes through one. ParseSize runs only if
            // a value was found, which keeps the "needs a value" message from being replaced.
            std::optional<std::filesystem::path> size;
            ok = takeValue(size) && ParseSize(size->string(), p_options.width, p_options.height, p_error);
        } else if (name == "--screenshot-on-exit") {
            ok = takeValue(p_options.screenshotOnExit);
            // The comparison is case-sensitive, so "last.PNG" is refused.
            if (ok && p_options.screenshotOnExit->extension() != ".png") {
                p_error = "--screenshot-on-exit needs a file name ending in .png";
                ok = false;
            }
        } else {
            // Quotes the argument as typed, with any "=value" part that was cut from name; ok is
            // still false here.
            p_error = "unknown option " + p_arguments[i];
        }
        if (!ok) {
            return false;
        }
    }
    return true;
}

// Writes p_width and p_height only when both numbers are good, so a refused size leaves the
// caller's values as they were.
bool Application::ParseSize(const std::string& p_text, int& p_width, int& p_height, std::string& p_error) {
    const auto number = [](std::string_view p_digits, int& p_value) {
        // At most five digits keeps the value at 99999 or less, so stoi cannot throw for range.
        // Allowing digits alone also refuses signs, spaces and empty parts.
        if (p_digits.empty() || p_digits.size() > 5 ||
            p_digits.find_first_not_of("0123456789") != std::string_view::npos) {
            return false;
        }
        p_value = std::stoi(std::string(p_digits));
        return true;
    };
    const std::string_view text = p_text;
    const std::size_t x = text.find_first_of("xX");
    int width = 0;
    int height = 0;
    // Splits at the first x: "450x975" gives 450 and 975, while "450x975x2" fails because "975x2"
    // is not all digits. The npos test must come first, since the substr calls rely on a real
    // position.
    if (x == std::string_view::npos || !number(text.substr(0, x), width) ||
        !number(text.substr(x + 1), height)) {
        p_error = "--size needs WIDTHxHEIGHT in whole pixels, such as 450x975, not '" + p_text + "'";
        return false;
    }
    using engine::Window;
    if (width < Window::MIN_WIDTH || height < Window::MIN_HEIGHT || width > MAX_SIZE || height > MAX_SIZE) {
        p_error = "--size " + p_text + ": the width must be " + std::to_string(Window::MIN_WIDTH) + " to " +
                  std::to_string(MAX_SIZE) + " and the height " + std::to_string(Window::MIN_HEIGHT) +
                  " to " + std::to_string(MAX_SIZE);
        return false;
    }
    p_width = width;
    p_height = height;
    return true;
}

std::filesystem::path Application::AssetsDir(const Options& p_options) {
    return p_options.assetsDir ? *p_options.assetsDir : engine::Paths::StreamingAssetsPath();
}

int Application::Run(const Options& p_options) {
    engine::Script script;
    if (p_options.script) {
        engine::ScriptError error;
        // The script is read before anything is opened, so a mistake in it ends the run without a
        // window appearing.
        if (!engine::Script::Load(*p_options.script, script, error)) {
            // A line number of 0 means the error belongs to no particular line, and the message is
            // printed alone.
            Fail(error.line > 0
                     ? p_options.script->string() + ":" + std::to_string(error.line) + ": " + error.message
                     : error.message);
            return EXIT_SCRIPT_ERROR;
        }
    }
    const std::filesystem::path assets = AssetsDir(p_options);
    if (!std::filesystem::is_directory(assets)) {
        Fail("the assets folder " + assets.string() + " does not exist");
        // A missing folder that was named with --assets counts as a bad option; a missing default
        // folder is not the user's typing and gets the other code.
        return p_options.assetsDir ? EXIT_BAD_OPTIONS : EXIT_SCRIPT_ERROR;
    }
    // The folders have to be set before the log and the settings start below, so that a chosen
    // --data-dir is already in force for them.
    engine::Paths::SetStreamingAssetsPath(assets);
    if (p_options.dataDir) {
        engine::Paths::SetPersistentDataPath(*p_options.dataDir);
    }
    engine::Log::Init();
    spdlog::info("Paths: game data from {}", assets.string());
    try {
        engine::Settings::LoadFromPaths();
    } catch (const engine::SettingsError& e) {
        Fail(std::string("bad settings: ") + e.what());
        return EXIT_SCRIPT_ERROR;
    }
    // The log starts before the settings are loaded, so its level can only be applied in this
    // second step.
    engine::Log::ApplyLevelSetting();
    // A release build names no server: the player or an operator names one in their settings.
    if (const std::string host = engine::Settings::Text(Tessory::Managers::WebSocketsManager::HOST_SETTING);
        host.empty()) {
        spdlog::info("Settings: no game server is named ({}); the game plays offline",
                     Tessory::Managers::WebSocketsManager::HOST_SETTING);
    } else {
        spdlog::info("Settings: game server {}", Tessory::Managers::WebSocketsManager::LIVE_URI());
    }
    s_headless = p_options.headless;
    if (p_options.headless) {
        // The final 1 overwrites a driver already named in the environment. It must be set before
        // SDL audio is initialised, because SDL reads it then.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }

    // Our own handlers: a pause reaches the game before any quit or stop.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // Touches are handled as fingers; SDL's mouse copies of them would tap twice.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    engine::SignalFlags::Install();
    // Headless runs never start SDL here, which is why SDL_Quit at the end is guarded by the same
    // flag.
    if (!p_options.headless && SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        Fail(std::string("cannot start the display: ") + SDL_GetError());
        engine::SignalFlags::Uninstall();
        return EXIT_SCRIPT_ERROR;
    }

    int code = EXIT_DONE;
    {
        // The enclosing block destroys the loop before SDL_Quit runs, so anything it still holds
        // is released while SDL is up.
        engine::AppLoop::Options loopOptions;
        loopOptions.headless = p_options.headless;
        loopOptions.assetsDir = assets;
        loopOptions.keyboard = Keyboard();
        loopOptions.width = p_options.width;
        loopOptions.height = p_options.height;
        // Held by pointer because RunUntilQuit may take the loop over; the reference serves the
        // other paths, where it stays here.
        auto owned = std::make_unique<engine::AppLoop>(loopOptions);
        engine::AppLoop& loop = *owned;
        std::string error;
        if (!loop.Open(error)) {
            Fail(error);
            code = EXIT_SCRIPT_ERROR;
        } else {
            loop.afterFirstFrame = [] {
                // The device opens now, not before the first frame.
                engine::Audio::Backend()->OpenOutput();
                if (afterFirstFrame) {
                    afterFirstFrame();
                }
            };
            // The hooks are in place before the first scene loads and the loop starts, so the
            // first frame can already use them.
            engine::UiDump::openScreenNames = OpenScreenNames;
            loop.frameLabel = ShownScreens;
            loop.firstFrameReady = Application::FirstScreensShown;
            if (!p_options.headless) {
                // The scene builders load the clips through the current back end, which is
                // chosen before the first scene; the device itself opens after the first
                // frame (afterFirstFrame). Headless runs stay silent.
                engine::Audio::UseSdlMixer(true);
            }
            // LoadScene finds a scene by name, so registration has to come first.
            RegisterScenes();
            engine::SceneManager::LoadScene(START_SCENE);
            loop.Start();
            if (p_options.script) {
                engine::ScriptRunner runner(loop, Keyboard());
                engine::ScriptError scriptError;
                if (!runner.Run(script, scriptError)) {
                    Fail(p_options.script->string() + ":" + std::to_string(scriptError.line) + ": " +
                         scriptError.message);
                    code = EXIT_SCRIPT_ERROR;
                }
            } else if (!engine::AppLoop::RunUntilQuit(owned)) {
                // The browser owns the frames now, and the loop for as long as the page lives.
                return EXIT_DONE;
            }
            // Taken before Close, while the loop can still give its last frame. A failure is
            // reported but leaves the exit code alone.
            if (p_options.screenshotOnExit) {
                if (!loop.Screenshot(*p_options.screenshotOnExit, error)) {
                    Fail("screenshot on exit: " + error);
                }
            }
            loop.Close();
            // Every thread the game started ends here: the dependency check's, and the ad
            // network's worker with the last reference to the network.
            if (auto analytics = engine::AnalyticsSdk::Current()) {
                analytics->WaitForDependencyCheck();
            }
            engine::AdSdk::Install(nullptr);
            engine::AnalyticsSdk::Install(nullptr);
            engine::SocialSdk::Install(nullptr);
            engine::Audio::Shutdown();
            // This hook is a global that outlives the loop, so it is cleared by hand.
            engine::UiDump::openScreenNames = nullptr;
        }
    }
    if (!p_options.headless) {
        SDL_Quit();
    }
    engine::SignalFlags::Uninstall();
    return code;
}
