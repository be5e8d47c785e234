/*
 * Renders into a 32-bit surface held in memory and reads the result back, as single colours or as
 * a PNG. The constructor makes the surface first and then a software renderer on top of it; if
 * either fails it logs the reason and leaves that pointer null. The reading methods test the
 * surface before they touch it, so they still answer after a failed construction.
 */
#include "platform/render/OffscreenTarget.h"

#include "platform/render/ImageCodec.h"
#include <SDL2/SDL_hints.h>
#include <spdlog/spdlog.h>

namespace engine {

OffscreenTarget::OffscreenTarget(int p_width, int p_height) {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // No alpha channel: blending keeps every pixel opaque, as on a display.
    _surface = SDL_CreateRGBSurfaceWithFormat(0, p_width, p_height, 32, SDL_PIXELFORMAT_RGB888);
    if (_surface == nullptr) {
        spdlog::error("OffscreenTarget::OffscreenTarget(): cannot create a {}x{} surface: {}", p_width,
                      p_height, SDL_GetError());
        return;
    }
    _renderer = SDL_CreateSoftwareRenderer(_surface);
    if (_renderer == nullptr) {
        spdlog::error("OffscreenTarget::OffscreenTarget(): cannot create a software renderer: {}",
                      SDL_GetError());
    }
}

OffscreenTarget::~OffscreenTarget() {
    // The renderer draws into the surface, so it has to go first.
    if (_renderer != nullptr) {
        SDL_DestroyRenderer(_renderer);
    }
    if (_surface != nullptr) {
        SDL_FreeSurface(_surface);
    }
}

Color OffscreenTarget::Pixel(int p_x, int p_y) const {
    if (_surface == nullptr || p_x < 0 || p_y < 0 || p_x >= _surface->w || p_y >= _surface->h) {
        return {0, 0, 0, 0};
    }
    // The pitch is in bytes and may exceed width * 4, hence the byte pointer.
    const auto* row = static_cast<const Uint8*>(_surface->pixels) + p_y * _surface->pitch;
    Uint32 value = 0;
    SDL_memcpy(&value, row + p_x * 4, 4);
    Uint8 r = 0, g = 0, b = 0;
    SDL_GetRGB(value, _surface->format, &r, &g, &b);
    return {r / 255.0f, g / 255.0f, b / 255.0f, 1};
}

bool OffscreenTarget::SavePng(const std::filesystem::path& p_file, std::string& p_error) const {
    if (_surface == nullptr) {
        p_error = "no surface to save";
        return false;
    }
    std::string why;
    if (!ImageCodec::SavePng(_surface, p_file, why)) {
        p_error = "cannot write " + p_file.string() + ": " + why;
        return false;
    }
    return true;
}

} // namespace engine
