#pragma once

#include <SDL2/SDL_render.h>
#include <SDL2/SDL_video.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/scene/Vector.h"

namespace engine {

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
    SDL_Renderer* Renderer() const { return _renderer; }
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
};

} // namespace engine
