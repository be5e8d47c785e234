#pragma once

#include <SDL2/SDL_render.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace engine {

// White ellipses with anti-aliased edges in their alpha, one texture per pixel size, tinted
// at draw time. Circles are drawn from them whole, rounded corners a quarter at a time: on
// the software renderer a few small blits cost far less than the triangles of a curve.
class MaskCache {
public:
    static constexpr std::uint64_t EVICT_AFTER_DRAWS = 120;
    // Masks of a circle that grows or shrinks are each used for a frame or two: past this
    // many bytes the least recently used go first. Drawn directly a mask is only its
    // quadrant's alphas: the corners of every button and key fit in a few KiB.
    static constexpr std::size_t BYTE_BUDGET = 128 * 1024;

    explicit MaskCache(SDL_Renderer* p_renderer) : _renderer(p_renderer) {}
    ~MaskCache() { Clear(); }
    MaskCache(const MaskCache&) = delete;
    MaskCache& operator=(const MaskCache&) = delete;

    // The ellipse's alphas are symmetric about both axes: the top-left quadrant holds them
    // all, (width + 1) / 2 a row and (height + 1) / 2 rows.
    struct Quadrant {
        int width = 0;
        int height = 0;
        std::vector<Uint8> alpha;
    };

    // The ellipse filling a p_width x p_height pixel box; nullptr if it cannot be made.
    SDL_Texture* Ellipse(int p_width, int p_height);
    // Only its quadrant, for drawing it directly (a sixteenth of the texture's bytes).
    const Quadrant* EllipseQuadrant(int p_width, int p_height);
    void EndDraw();
    void Clear();
    std::size_t Count() const { return _masks.size(); }
    std::size_t Bytes() const { return _bytes; }

    // Coverage (0..1) of pixel (p_x, p_y) by the ellipse inscribed in the box.
    static float Coverage(int p_x, int p_y, int p_width, int p_height);

private:
    struct Entry {
        Quadrant quadrant;
        SDL_Texture* texture = nullptr;
        std::size_t bytes = 0;
        std::uint64_t lastUsed = 0;
    };
    Entry* Find(int p_width, int p_height);
    SDL_Renderer* _renderer;
    std::map<std::pair<int, int>, Entry> _masks;
    std::uint64_t _draw = 1;
    std::size_t _bytes = 0;
};

} // namespace engine
