#pragma once

#include <SDL2/SDL_render.h>
#include <SDL2/SDL_surface.h>

#include <filesystem>
#include <string>

#include "platform/scene/Color.h"

namespace engine {

// A software renderer drawing into a memory surface: screenshots of headless runs and
// tests, with no window and no display.
class OffscreenTarget {
public:
    OffscreenTarget(int p_width, int p_height);
    ~OffscreenTarget();
    OffscreenTarget(const OffscreenTarget&) = delete;
    OffscreenTarget& operator=(const OffscreenTarget&) = delete;

    bool Ok() const { return _renderer != nullptr; }
    SDL_Renderer* Renderer() const { return _renderer; }
    SDL_Surface* Surface() const { return _surface; }
    int Width() const { return _surface ? _surface->w : 0; }
    int Height() const { return _surface ? _surface->h : 0; }

    // Opaque 8-bit colour of one pixel, (0, 0) top-left.
    Color Pixel(int p_x, int p_y) const;
    // Writes the surface as PNG; false with a reason.
    bool SavePng(const std::filesystem::path& p_file, std::string& p_error) const;

private:
    SDL_Surface* _surface = nullptr;
    SDL_Renderer* _renderer = nullptr;
};

} // namespace engine
