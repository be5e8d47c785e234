#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/loop/Window.h"

// The command line and the run of the game: window or headless, interactive or scripted.
class Application {
public:
    struct Options {
        bool headless = false;
        bool help = false;
        std::optional<std::filesystem::path> script;
        std::optional<std::filesystem::path> dataDir;
        std::optional<std::filesystem::path> assetsDir;
        std::optional<std::filesystem::path> screenshotOnExit;
        // The window in points, or the off-screen target in pixels when headless.
        int width = engine::Window::DEFAULT_WIDTH;
        int height = engine::Window::DEFAULT_HEIGHT;
    };

    // Bounds of --size: the window's own minimum, and the largest surface worth asking a
    // software renderer for.
    static constexpr int MAX_SIZE = 8192;

    // Exit codes of the program.
    static constexpr int EXIT_DONE = 0;
    static constexpr int EXIT_SCRIPT_ERROR = 1;
    static constexpr int EXIT_BAD_OPTIONS = 2;

    // False with a message for an unknown option or a missing value.
    static bool ParseOptions(const std::vector<std::string>& p_arguments, Options& p_options,
                             std::string& p_error);
    static std::string Usage();
    // "WxH" in whole pixels from the window's minimum to MAX_SIZE; false with a message
    // otherwise.
    static bool ParseSize(const std::string& p_text, int& p_width, int& p_height, std::string& p_error);

    // The game's data folder ("assets"): the option, else the engine's streaming-assets path.
    static std::filesystem::path AssetsDir(const Options& p_options);

    // Runs the game until it quits; returns the exit code.
    static int Run(const Options& p_options);

    // Runs once the first screen is on the display: what it does not need (sounds, large
    // assets) loads here, so the window shows as early as possible.
    static inline std::function<void()> afterFirstFrame;
    static bool IsHeadless() { return s_headless; }
    // Whether the scene start's screens are queued and have all begun to fade in: the first
    // frame the window presents shows this, never the scene before it.
    static bool FirstScreensShown();

private:
    static inline bool s_headless = false;
};
