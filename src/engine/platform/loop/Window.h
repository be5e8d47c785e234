#pragma once

#include <SDL2/SDL_render.h>
#include <SDL2/SDL_video.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/scene/Vector.h"

namespace engine {

class OffscreenTarget;

// The game's window and its renderer: portrait, resizable, high-DPI aware. The software
// renderer is the default (fast to start, small, the same pixels as screenshots); setting
// SDL_RENDER_DRIVER picks another one.
class Window {
public:
    static constexpr const char* TITLE = "Fivefold";
    static constexpr int DEFAULT_WIDTH = 540;
    static constexpr int DEFAULT_HEIGHT = 960;
    // The smallest window the game stays usable in.
    static constexpr int MIN_WIDTH = 180;
    static constexpr int MIN_HEIGHT = 320;

    // Needs SDL's video subsystem. nullptr and a reason on failure.
    static std::unique_ptr<Window> Open(int p_width, int p_height, std::string& p_error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    SDL_Window* Handle() const { return _window; }
    // The renderer the game draws with.
    SDL_Renderer* Renderer() const { return _renderer; }
    // Where the game draws when the window shows a frame of its own (the browser: SDL's
    // software renderer at the device's pixels, shown through WebGL); nullptr where it draws
    // on the window's own renderer.
    const OffscreenTarget* Frame() const { return _frame.get(); }
    // Gives the frame the window's pixel size; true when that made a new one (a new renderer,
    // whose textures are all to be made again).
    bool FitFrame(int p_width, int p_height);
    // Shows what was drawn.
    void Present();
    // What a notch, rounded corners or a home indicator cover at each edge, in pixels.
    struct Insets {
        float top = 0;
        float right = 0;
        float bottom = 0;
        float left = 0;
    };
    Insets SafeAreaInsets() const;
    // Size in window points (mouse coordinates) and in drawable pixels.
    Vec2 PointSize() const;
    void PixelSize(int& p_width, int& p_height) const;
    bool IsHidden() const;

    // Reads back what the renderer holds (call after drawing, before presenting).
    bool SavePng(const std::filesystem::path& p_file, std::string& p_error) const;

private:
    Window() = default;
    SDL_Window* _window = nullptr;
    SDL_Renderer* _renderer = nullptr;
    // With a frame of its own: the window's renderer, which shows the frame as one texture.
    SDL_Renderer* _screen = nullptr;
    SDL_Texture* _shown = nullptr;
    std::unique_ptr<OffscreenTarget> _frame;
};

} // namespace engine
