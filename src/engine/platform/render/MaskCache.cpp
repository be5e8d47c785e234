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

MaskCache::Entry* MaskCache::Find(int p_width, int p_height) {
    if (p_width <= 0 || p_height <= 0 || p_width > MAX_SIDE || p_height > MAX_SIDE) {
        return nullptr;
    }
    const auto key = std::make_pair(p_width, p_height);
    if (auto it = _masks.find(key); it != _masks.end()) {
        it->second.lastUsed = _draw;
        return &it->second;
    }
    // The ellipse is symmetric about both axes, and so are its coverage values, to the bit:
    // (x + 0.5 - w / 2) and its mirror are exact negatives in floating point. One quadrant
    // is computed: a growing circle makes a new mask every frame.
    Entry entry;
    entry.quadrant.width = p_width;
    entry.quadrant.height = p_height;
    const int columns = (p_width + 1) / 2;
    const int rows = (p_height + 1) / 2;
    entry.quadrant.alpha.resize(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows));
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < columns; ++x) {
            entry.quadrant.alpha[static_cast<std::size_t>(y) * static_cast<std::size_t>(columns) +
                                 static_cast<std::size_t>(x)] =
                static_cast<Uint8>(std::lround(Coverage(x, y, p_width, p_height) * 255));
        }
    }
    entry.bytes = entry.quadrant.alpha.size();
    entry.lastUsed = _draw;
    _bytes += entry.bytes;
    return &_masks.emplace(key, std::move(entry)).first->second;
}

const MaskCache::Quadrant* MaskCache::EllipseQuadrant(int p_width, int p_height) {
    Entry* entry = Find(p_width, p_height);
    return entry != nullptr ? &entry->quadrant : nullptr;
}

SDL_Texture* MaskCache::Ellipse(int p_width, int p_height) {
    Entry* entry = Find(p_width, p_height);
    if (entry == nullptr || entry->texture != nullptr) {
        return entry != nullptr ? entry->texture : nullptr;
    }
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, p_width, p_height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (surface == nullptr) {
        return nullptr;
    }
    const int columns = (p_width + 1) / 2;
    for (int y = 0; y < p_height; ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(surface->pixels) + y * surface->pitch);
        const Uint8* alphas = entry->quadrant.alpha.data() + std::min(y, p_height - 1 - y) * columns;
        for (int x = 0; x < p_width; ++x) {
            row[x] = (Uint32{alphas[std::min(x, p_width - 1 - x)]} << 24) | 0x00FFFFFFu;
        }
    }
    entry->texture = SoftwareBlend::TextureFrom(_renderer, surface);
    SDL_FreeSurface(surface);
    if (entry->texture != nullptr) {
        const std::size_t bytes = static_cast<std::size_t>(p_width) * static_cast<std::size_t>(p_height) * 4;
        entry->bytes += bytes;
        _bytes += bytes;
    }
    return entry->texture;
}

void MaskCache::EndDraw() {
    ++_draw;
    const auto forget = [this](auto p_it) {
        if (p_it->second.texture != nullptr) {
            SDL_DestroyTexture(p_it->second.texture);
        }
        _bytes -= p_it->second.bytes;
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
