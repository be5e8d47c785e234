/*
 * Closes the window, measures it and saves its picture. The methods share the pointers that Open
 * sets: with a frame of its own, the game draws on _renderer while _screen shows the result;
 * otherwise _screen stays null and _renderer does both. Sizes therefore come from _screen when
 * there is one, whereas SavePng reads pixels from _renderer.
 */
#include "platform/loop/Window.h"

#include "platform/render/ImageCodec.h"
#include "platform/render/OffscreenTarget.h"

namespace engine {

// The texture goes before its renderer and the renderers before the window, since SDL frees a
// renderer's textures with it. The null checks matter because a failed Open destroys a half-built
// window.
Window::~Window() {
    if (_shown != nullptr) {
        SDL_DestroyTexture(_shown);
    }
    // A frame's renderer is the frame's own.
    if (_frame) {
        _frame.reset();
    } else if (_renderer != nullptr) {
        SDL_DestroyRenderer(_renderer);
    }
    if (_screen != nullptr) {
        SDL_DestroyRenderer(_screen);
    }
    if (_window != nullptr) {
        SDL_DestroyWindow(_window);
    }
}

Vec2 Window::PointSize() const {
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(_window, &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

void Window::PixelSize(int& p_width, int& p_height) const {
    if (SDL_GetRendererOutputSize(_screen != nullptr ? _screen : _renderer, &p_width, &p_height) != 0) {
        SDL_GetWindowSize(_window, &p_width, &p_height);
    }
}

bool Window::IsHidden() const {
    return (SDL_GetWindowFlags(_window) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) != 0;
}

bool Window::SavePng(const std::filesystem::path& p_file, std::string& p_error) const {
    int w = 0;
    int h = 0;
    PixelSize(w, h);
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGB888);
    if (surface == nullptr) {
        p_error = std::string("cannot create a surface: ") + SDL_GetError();
        return false;
    }
    bool ok = SDL_RenderReadPixels(_renderer, nullptr, SDL_PIXELFORMAT_RGB888, surface->pixels,
                                   surface->pitch) == 0;
    if (!ok) {
        p_error = std::string("cannot read the window: ") + SDL_GetError();
    } else if (std::string why; !ImageCodec::SavePng(surface, p_file, why)) {
        p_error = "cannot write " + p_file.string() + ": " + why;
        ok = false;
    }
    SDL_FreeSurface(surface);
    return ok;
}

} // namespace engine
