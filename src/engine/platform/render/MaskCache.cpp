#include "platform/render/MaskCache.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

#include "platform/render/CacheEviction.h"
#include "platform/render/SoftwareBlend.h"

namespace engine {
namespace {
constexpr int MAX_SIDE = 4096;
constexpr std::size_t MAX_ENTRIES = 256;
} // namespace

float MaskCache::Coverage(int p_x, int p_y, int p_width, int p_height) {
    // Distance of the pixel centre from the edge, in pixels, along the ellipse's normal
    // (approximated by scaling to a unit circle); a one-pixel ramp across the edge.
    const float rx = static_cast<float>(p_width) / 2;
    const float ry = static_cast<float>(p_height) / 2;
    const float dx = (static_cast<float>(p_x) + 0.5f - rx) / rx;
    const float dy = (static_cast<float>(p_y) + 0.5f - ry) / ry;
    const float length = std::sqrt(dx * dx + dy * dy);
    if (length == 0) {
        return 1;
    }
    // Gradient of length(x, y) at this point, to turn the unit-circle distance into pixels.
    const float gx = dx / (length * rx);
    const float gy = dy / (length * ry);
    const float gradient = std::sqrt(gx * gx + gy * gy);
    const float pixels = (1 - length) / gradient;
    return std::clamp(pixels + 0.5f, 0.0f, 1.0f);
}

SDL_Texture* MaskCache::Ellipse(int p_width, int p_height) {
    if (p_width <= 0 || p_height <= 0 || p_width > MAX_SIDE || p_height > MAX_SIDE) {
        return nullptr;
    }
    const auto key = std::make_pair(p_width, p_height);
    if (auto it = _masks.find(key); it != _masks.end()) {
        it->second.lastUsed = _draw;
        return it->second.texture;
    }
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, p_width, p_height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (surface == nullptr) {
        return nullptr;
    }
    // The ellipse is symmetric about both axes, and so are its coverage values, to the bit:
    // (x + 0.5 - w / 2) and its mirror are exact negatives in floating point. One quadrant
    // is computed, the other three copied: a growing circle makes a new mask every frame.
    const auto rowOf = [surface](int p_y) {
        return reinterpret_cast<Uint32*>(static_cast<Uint8*>(surface->pixels) + p_y * surface->pitch);
    };
    for (int y = 0; y < (p_height + 1) / 2; ++y) {
        Uint32* top = rowOf(y);
        Uint32* bottom = rowOf(p_height - 1 - y);
        for (int x = 0; x < (p_width + 1) / 2; ++x) {
            const auto alpha = static_cast<Uint32>(std::lround(Coverage(x, y, p_width, p_height) * 255));
            const Uint32 pixel = (alpha << 24) | 0x00FFFFFFu;
            top[x] = pixel;
            top[p_width - 1 - x] = pixel;
            bottom[x] = pixel;
            bottom[p_width - 1 - x] = pixel;
        }
    }
    SDL_Texture* texture = SoftwareBlend::TextureFrom(_renderer, surface);
    SDL_FreeSurface(surface);
    _masks[key] = {texture, _draw};
    _bytes += static_cast<std::size_t>(p_width) * static_cast<std::size_t>(p_height) * 4;
    return texture;
}

void MaskCache::EndDraw() {
    ++_draw;
    const auto forget = [this](auto p_it) {
        if (p_it->second.texture != nullptr) {
            SDL_DestroyTexture(p_it->second.texture);
        }
        _bytes -=
            static_cast<std::size_t>(p_it->first.first) * static_cast<std::size_t>(p_it->first.second) * 4;
        return _masks.erase(p_it);
    };
    SweepCache(_masks, _bytes, _draw, BYTE_BUDGET, MAX_ENTRIES, EVICT_AFTER_DRAWS, forget);
}

void MaskCache::Clear() {
    for (auto& [key, entry] : _masks) {
        if (entry.texture != nullptr) {
            SDL_DestroyTexture(entry.texture);
        }
    }
    _masks.clear();
    _bytes = 0;
}

} // namespace engine
