#pragma once

#include <SDL2/SDL_endian.h>
#include <SDL2/SDL_render.h>

#include <optional>

namespace engine {

// Draws blended triangles and 1:1 texture copies straight into a software renderer's
// RGB888 surface, to the bit as SDL's software renderer would, without its per-triangle
// bounding-box surface and second pass: the triangles walk only their covered spans, and
// unchanged pixels (alpha 0) are skipped.
//
// The result must equal SDL's, so which of SDL's per-pixel alpha blends this platform's SDL
// picks is not assumed: Calibrate draws a test pattern both ways and names the blend that
// matched, or none, and then SDL keeps drawing.
namespace SoftwareBlend {

// SDL's two blends of a per-pixel alpha source without colour or alpha modulation: the MMX
// one of x86 builds, and the plain C one.
enum class PixelAlpha { Mmx, Scalar };

struct Target {
    Uint32* pixels = nullptr;
    int pitch = 0; // in pixels
    int width = 0;
    int height = 0;
};

// A premultiplied colour (p_r, p_g, p_b) over p_count RGB888 pixels, each channel
// pre + d * p_inverse / 255 rounded as SDL does, through the portable 64-bit form that builds
// without SSE2 use (for tests on any machine); p_inverse 1..255.
void OverRunPortable(Uint32* p_dst, int p_count, Uint32 p_r, Uint32 p_g, Uint32 p_b, Uint32 p_inverse);

// One ARGB8888 pixel over p_count pixels with the MMX blend, through the portable 64-bit
// form of builds without SSE2.
void BlendRunPortable(Uint32* p_dst, int p_count, Uint32 p_src);

// The surface's pixels if it is an unlocked-access RGB888 surface; nullopt otherwise.
std::optional<Target> TargetOf(SDL_Surface* p_surface);

// Copies p_source (ARGB8888, p_sourcePitch pixels a row) from p_from to (p_x, p_y) as a
// blended texture with colour and alpha modulation p_mod, clipped to the target.
void Copy(const Target& p_target, const Uint32* p_source, int p_sourcePitch, int p_sourceWidth,
          int p_sourceHeight, SDL_Rect p_from, int p_x, int p_y, SDL_Color p_mod, PixelAlpha p_blend);

// Copy of a mask symmetric about both axes, of which only the top-left quadrant's alphas are
// kept ((w + 1) / 2 a row, (h + 1) / 2 rows); its colour is white.
void CopyMirrored(const Target& p_target, const Uint8* p_quadrant, int p_sourceWidth, int p_sourceHeight,
                  SDL_Rect p_from, int p_x, int p_y, SDL_Color p_mod, PixelAlpha p_blend);

// Fills the rectangles with p_color as SDL_RenderFillRects does: blended, or (alpha 255)
// opaque, which SDL draws the same in either blend mode.
void FillRects(const Target& p_target, const SDL_Rect* p_rects, int p_count, SDL_Color p_color);

// Fills the indexed triangles blended, as SDL_RenderGeometry with no texture does. False,
// with nothing drawn, when SDL would draw some pair of them as a rectangle instead.
bool FillTriangles(const Target& p_target, const SDL_Vertex* p_vertices, int p_vertexCount,
                   const int* p_indices, int p_indexCount, PixelAlpha p_blend);

// Which blend makes this drawing equal SDL's software renderer; nullopt if neither.
std::optional<PixelAlpha> Calibrate();

// A texture holding the surface's pixels. On a software renderer, a streaming one, so that
// its pixels can be read back (SDL_LockTexture) and copied with Copy; else a static one.
SDL_Texture* TextureFrom(SDL_Renderer* p_renderer, SDL_Surface* p_surface);

} // namespace SoftwareBlend
} // namespace engine
