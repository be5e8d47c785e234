/*
 * Draws textures, mirrored masks, rectangles and triangles by writing 32-bit pixels straight into
 * a surface's memory, aiming at the same bytes SDL's software renderer would leave. TargetOf turns
 * a surface into the Target that the drawing functions write to, and Calibrate finds which
 * PixelAlpha rounding, if either, reproduces SDL on this machine; that value is then passed to the
 * copies and the triangles. Copies are clipped, then go row by row through CopyRow; its tinted
 * runs and the rectangles share OverRun, while untinted pixels and triangles use the per-pixel
 * alpha blend. SSE2 loops and 64-bit integer loops do the same arithmetic, so the choice between
 * them does not change a pixel.
 */
#include "platform/render/SoftwareBlend.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine::SoftwareBlend {
namespace {

// Every operation below restates what SDL's software renderer does, step for step, in
// its integer arithmetic; only the order of the work and the pixels it may skip differ.

// a * b / 255 for a, b in 0..255, exact.
inline Uint32 Div255(Uint32 p_product) {
    // Rounds down without a division: a product of 254 gives 255 >> 8 = 0, 255 gives 256 >> 8 = 1,
    // and 255 * 255 = 65025 gives 65280 >> 8 = 255.
    return (p_product + 1 + (p_product >> 8)) >> 8;
}

// A premultiplied colour over one pixel: each channel pre + d * inverse / 255, the top
// byte 0 (SDL's modulated texture blend and its blended rectangle fill).
inline Uint32 OverPixel(Uint32 p_dst, Uint32 p_r, Uint32 p_g, Uint32 p_b, Uint32 p_inverse) {
    // Nothing is clamped here. The colour must already be multiplied by its alpha a, with
    // p_inverse = 255 - a: then the first term is at most a, the second at most 255 - a, and no
    // channel spills into the next.
    return ((p_r + Div255(p_inverse * ((p_dst >> 16) & 0xFF))) << 16) |
           ((p_g + Div255(p_inverse * ((p_dst >> 8) & 0xFF))) << 8) |
           (p_b + Div255(p_inverse * (p_dst & 0xFF)));
}

// OverPixel on two pixels at once in 16-bit lanes of 64-bit integers, for targets without
// SSE2 (WebAssembly without SIMD): blue and red of both in one, green (and the ignored top
// byte) in the other; each half of the integer is one pixel in either byte order. No lane overflows: d *
// inverse <= 255 * 255, plus 1 and d * inverse
// >> 8 stays below 65536, and pre + quotient <= 255, so no carry crosses a lane.
constexpr std::uint64_t LOW_BYTES = 0x00FF00FF00FF00FFull;
// Multiplying a value that fits 32 bits by this repeats it in both halves, one copy for each
// pixel.
constexpr std::uint64_t BOTH_PIXELS = 0x0000000100000001ull;

// Gives the same result as OverPixel on each pixel, two at a time, and blends an odd last pixel on
// its own. The colour must be premultiplied, as for OverPixel.
void OverRunPortableImpl(Uint32* p_dst, int p_count, Uint32 p_r, Uint32 p_g, Uint32 p_b, Uint32 p_inverse) {
    constexpr std::uint64_t LOW = LOW_BYTES;
    constexpr std::uint64_t ONES = 0x0001000100010001ull;
    const std::uint64_t rbPre = (std::uint64_t{p_r} << 16 | p_b) * BOTH_PIXELS;
    const std::uint64_t gPre = std::uint64_t{p_g} * BOTH_PIXELS;
    const auto div255 = [](std::uint64_t p_product) {
        // Shifting the whole integer by 8 drags the low byte of each lane into the top of the lane
        // below; both masks remove those stray bits, the first before the sum and the second from
        // the result.
        return ((p_product + ONES + ((p_product >> 8) & LOW)) >> 8) & LOW;
    };
    // A translucent rectangle mostly covers flat colour: a pair like the last one is
    // blended as the last one was.
    std::uint64_t last = 0;
    std::uint64_t lastOut = 0;
    // The guard keeps a run of one pixel from being read as eight bytes.
    if (p_count >= 2) {
        std::memcpy(&last, p_dst, sizeof last);
        // The complement can never equal the first pair, so the first pass of the loop is sure to
        // compute lastOut before it is stored.
        last = ~last;
    }
    int i = 0;
    for (; i + 2 <= p_count; i += 2) {
        std::uint64_t d = 0;
        // Copied through memcpy because a run may start at any pixel, so the address need not be
        // aligned for a 64-bit integer.
        std::memcpy(&d, p_dst + i, sizeof d);
        if (d != last) {
            const std::uint64_t rb = div255((d & LOW) * p_inverse) + rbPre;
            // The narrower mask drops the quotient of the top byte, which shares this integer with
            // green, so that the stored pixels end with a top byte of 0.
            const std::uint64_t g = (div255(((d >> 8) & LOW) * p_inverse) & 0x000000FF000000FFull) + gPre;
            last = d;
            lastOut = rb | (g << 8);
        }
        std::memcpy(p_dst + i, &lastOut, sizeof lastOut);
    }
    if (i < p_count) {
        p_dst[i] = OverPixel(p_dst[i], p_r, p_g, p_b, p_inverse);
    }
}

// Puts one premultiplied colour over a run of pixels. Tinted copies and rectangle fills both end
// here, so their rounding is the same.
void OverRun(Uint32* p_dst, int p_count, Uint32 p_r, Uint32 p_g, Uint32 p_b, Uint32 p_inverse) {
    if (p_inverse == 0) { // opaque: a plain fill, as SDL's own
        std::fill(p_dst, p_dst + p_count, (p_r << 16) | (p_g << 8) | p_b);
        return;
    }
#if defined(__SSE2__)
    int i = 0;
    const __m128i inverse = _mm_set1_epi16(static_cast<short>(p_inverse));
    // The lanes follow the bytes of a pixel in memory, blue first. The fourth lane adds nothing,
    // as the top byte is discarded below.
    const __m128i pre =
        _mm_setr_epi16(static_cast<short>(p_b), static_cast<short>(p_g), static_cast<short>(p_r), 0,
                       static_cast<short>(p_b), static_cast<short>(p_g), static_cast<short>(p_r), 0);
    const __m128i one = _mm_set1_epi16(1);
    const __m128i rgb = _mm_set1_epi32(0x00FFFFFF);
    const __m128i zero = _mm_setzero_si128();
    const auto half = [&](__m128i p_wide) {
        // The low 16 bits hold the whole product, at most 65025. It may exceed the signed range,
        // which is harmless as the additions and the logical shifts treat the lane as unsigned.
        const __m128i x = _mm_mullo_epi16(p_wide, inverse);
        const __m128i q = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, one), _mm_srli_epi16(x, 8)), 8);
        return _mm_add_epi16(q, pre);
    };
    for (; i + 4 <= p_count; i += 4) {
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p_dst + i));
        const __m128i out =
            _mm_packus_epi16(half(_mm_unpacklo_epi8(d, zero)), half(_mm_unpackhi_epi8(d, zero)));
        // Clears the top byte, where the old byte weighed by the inverse would otherwise remain.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p_dst + i), _mm_and_si128(out, rgb));
    }
    // Up to three pixels are left over; OverPixel rounds in the same way, so no seam shows at the
    // end of a run.
    for (; i < p_count; ++i) {
        p_dst[i] = OverPixel(p_dst[i], p_r, p_g, p_b, p_inverse);
    }
#else
    OverRunPortableImpl(p_dst, p_count, p_r, p_g, p_b, p_inverse);
#endif
}

// A per-pixel alpha source blended onto an RGB888 pixel, as SDL's blend without modulation.
// p_alpha is p_src's alpha, 1..254.
inline Uint32 Blended(Uint32 p_dst, Uint32 p_src, Uint32 p_alpha, PixelAlpha p_blend) {
    const Uint32 d = p_dst;
    if (p_blend == PixelAlpha::Mmx) {
        // Each channel in a 16-bit lane of one 64-bit integer (blue, red, green, alpha):
        // (s * a >> 8) + (d * (255 - a) >> 8) <= 254, the source's alpha lane weighed by 255.
        const auto spread = [](Uint32 p_pixel) {
            // Blue and red stay in bits 0 and 16, green and alpha move from 8 and 24 to 32 and 48,
            // leaving each channel eight spare bits for its product.
            return std::uint64_t{p_pixel & 0x00FF00FFu} | (std::uint64_t{p_pixel & 0xFF00FF00u} << 24);
        };
        const std::uint64_t source = ((spread(p_src & 0x00FFFFFFu) * p_alpha >> 8) & LOW_BYTES) |
                                     (std::uint64_t{p_alpha * 255 >> 8} << 48);
        // Both terms are cut to whole numbers before they are added. With s = 10, d = 200 and
        // alpha 128 a channel becomes 5 + 99 = 104, where the scalar form below gives 105; this is
        // why the two cannot stand in for each other.
        const std::uint64_t lanes = source + ((spread(d) * (255 - p_alpha) >> 8) & LOW_BYTES);
        return static_cast<Uint32>((lanes & 0x00FF00FFu) | ((lanes >> 24) & 0xFF00FF00u));
    }
    // Red and blue in parallel, then green, with unsigned wrap-around.
    const Uint32 s1 = p_src & 0xFF00FF;
    Uint32 d1 = d & 0xFF00FF;
    d1 = (d1 + ((s1 - d1) * p_alpha >> 8)) & 0xFF00FF;
    const Uint32 s = p_src & 0xFF00;
    Uint32 g = d & 0xFF00;
    // When the target is brighter the difference wraps below zero, and the mask discards the
    // excess bits afterwards. For s = 10, d = 200 and alpha 128 the step is -95 and the channel
    // becomes 105.
    g = (g + ((s - g) * p_alpha >> 8)) & 0xFF00;
    // p_alpha ^ 0xFF is 255 - p_alpha, so the top byte accumulates coverage: alpha 128 over a top
    // byte of 0 leaves 128.
    const Uint32 dalpha = p_alpha + ((d >> 24) * (p_alpha ^ 0xFF) >> 8);
    return d1 | g | (dalpha << 24);
}

// The two end values must bypass Blended: its shift by 8 divides by 256, so an opaque 255 would
// come out as 254. An opaque source is stored whole, its top byte included, and a clear one leaves
// the target as it was.
inline void BlendPixel(Uint32& p_dst, Uint32 p_src, PixelAlpha p_blend) {
    const Uint32 alpha = p_src >> 24;
    if (alpha == 255) {
        p_dst = p_src;
    } else if (alpha != 0) {
        p_dst = Blended(p_dst, p_src, alpha, p_blend);
    }
}

// The MMX blend of one source pixel (alpha 1..254) over pairs of target pixels in 16-bit
// lanes of 64-bit integers, for targets without SSE2: blue and red of both in one, green and
// alpha in the other. Each lane is (s * w >> 8) + (t * (255 - a) >> 8) <= 254: no carry
// crosses a lane. Returns how many pixels it blended (the count rounded down to even).
std::int64_t BlendRunMmxPairs(Uint32* p_dst, std::int64_t p_count, Uint32 p_src) {
    const Uint32 alpha = p_src >> 24;
    const Uint32 inverse = 255 - alpha;
    const auto lane = [&](int p_shift, Uint32 p_weight) {
        return std::uint64_t{(((p_src >> p_shift) & 0xFF) * p_weight) >> 8};
    };
    // The source's share is the same for the whole run, so it is weighed once here. Alpha is
    // weighed by 255 instead of by itself, as in Blended.
    const std::uint64_t rbSource = (lane(16, alpha) << 16 | lane(0, alpha)) * BOTH_PIXELS;
    const std::uint64_t gaSource = (lane(24, 255) << 16 | lane(8, alpha)) * BOTH_PIXELS;
    std::int64_t i = 0;
    for (; i + 2 <= p_count; i += 2) {
        std::uint64_t d = 0;
        std::memcpy(&d, p_dst + i, sizeof d);
        // The shift moves bits of the upper lane into the lower one, and the mask has to remove
        // them before the source is added.
        const std::uint64_t rb = (((d & LOW_BYTES) * inverse >> 8) & LOW_BYTES) + rbSource;
        const std::uint64_t ga = ((((d >> 8) & LOW_BYTES) * inverse >> 8) & LOW_BYTES) + gaSource;
        const std::uint64_t out = rb | (ga << 8);
        std::memcpy(p_dst + i, &out, sizeof out);
    }
    // The caller continues from this index, so an odd last pixel is still to be blended.
    return i;
}

// One source pixel over a run of target pixels: its alpha tested once, the loop left
// without branches for the compiler to vectorise.
void BlendRun(Uint32* p_dst, std::int64_t p_count, Uint32 p_src, PixelAlpha p_blend) {
    const Uint32 alpha = p_src >> 24;
    if (alpha == 0) {
        return;
    }
    // An opaque run is a plain fill that also stores the source's top byte of 255, the same result
    // as BlendPixel.
    if (alpha == 255) {
        std::fill(p_dst, p_dst + p_count, p_src);
        return;
    }
    if (p_blend == PixelAlpha::Mmx) {
        std::int64_t i = 0;
#if defined(__SSE2__)
        // The 16-bit lanes of the MMX blend, two pixels a register.
        const auto lane = [&](int p_shift, Uint32 p_weight) {
            return static_cast<short>((((p_src >> p_shift) & 0xFF) * p_weight) >> 8);
        };
        // Lanes in memory order: blue, green, red, alpha, once for each of the two pixels.
        const __m128i source = _mm_setr_epi16(lane(0, alpha), lane(8, alpha), lane(16, alpha), lane(24, 255),
                                              lane(0, alpha), lane(8, alpha), lane(16, alpha), lane(24, 255));
        const __m128i inverse = _mm_set1_epi16(static_cast<short>(255 - alpha));
        const __m128i zero = _mm_setzero_si128();
        const auto half = [&](__m128i p_wide) {
            // The target's product is shifted before the source is added. Shifting the sum instead
            // could round a channel one higher than Blended does.
            return _mm_add_epi16(source, _mm_srli_epi16(_mm_mullo_epi16(p_wide, inverse), 8));
        };
        for (; i + 4 <= p_count; i += 4) {
            const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p_dst + i));
            _mm_storeu_si128(
                reinterpret_cast<__m128i*>(p_dst + i),
                _mm_packus_epi16(half(_mm_unpacklo_epi8(d, zero)), half(_mm_unpackhi_epi8(d, zero))));
        }
#else
        i = BlendRunMmxPairs(p_dst, p_count, p_src);
#endif
        // Finishes what the wide loop left: up to three pixels with SSE2, at most one without.
        for (; i < p_count; ++i) {
            p_dst[i] = Blended(p_dst[i], p_src, alpha, PixelAlpha::Mmx);
        }
    } else {
        for (std::int64_t i = 0; i < p_count; ++i) {
            p_dst[i] = Blended(p_dst[i], p_src, alpha, PixelAlpha::Scalar);
        }
    }
}

// A position in half pixels: whole pixel edges are even and pixel centres odd, so both are exact
// integers.
struct Point {
    int x;
    int y;
};

// Tells on which side of the line from p_a to p_b a point lies, and is 0 on the line itself. With
// y down, (0, 0), (4, 0) and the point (0, 4) give 16: positive means clockwise on screen. For a
// triangle's third vertex it is twice the area.
int Cross(Point p_a, Point p_b, int p_x, int p_y) {
    return (p_b.x - p_a.x) * (p_y - p_a.y) - (p_b.y - p_a.y) * (p_x - p_a.x);
}

// Decides which triangle owns a pixel centre lying exactly on an edge. Going clockwise with y
// down, a top edge runs to the right and a left edge runs up; the other winding reverses both.
bool IsTopLeft(Point p_a, Point p_b, bool p_clockwise) {
    if (p_clockwise) {
        return (p_a.y == p_b.y && p_a.x < p_b.x) || p_b.y < p_a.y;
    }
    return (p_a.y == p_b.y && p_b.x < p_a.x) || p_a.y < p_b.y;
}

bool SameColor(SDL_Color p_a, SDL_Color p_b) {
    return p_a.r == p_b.r && p_a.g == p_b.g && p_a.b == p_b.b && p_a.a == p_b.a;
}

// x0 <= x satisfying v + x * step >= 0 (step > 0), and the largest x (step < 0).
std::int64_t FirstAtLeastZero(std::int64_t p_value, std::int64_t p_step) {
    // ceil(-v / step)
    const std::int64_t n = -p_value;
    // Division truncates towards zero, so each sign needs its own form to round up. Value -5 with
    // step 2 gives 3 (-5 + 6 = 1), and value 5 gives -2 (5 - 4 = 1).
    return n >= 0 ? (n + p_step - 1) / p_step : -((-n) / p_step);
}
std::int64_t LastAtLeastZero(std::int64_t p_value, std::int64_t p_step) {
    // floor(v / -step)
    const std::int64_t d = -p_step;
    // Rounds down for either sign: value 5 with step -2 gives 2 (5 - 4 = 1), and value -5 gives -3
    // (-5 + 6 = 1).
    return p_value >= 0 ? p_value / d : -((-p_value + d - 1) / d);
}

// SDL_IntersectRect.
bool Intersect(SDL_Rect& p_rect, int p_width, int p_height) {
    // Cuts p_rect in place to the area from (0, 0) to the given size. False means nothing is left
    // to draw, and callers then stop using the rectangle.
    if (p_rect.w <= 0 || p_rect.h <= 0 || p_width <= 0 || p_height <= 0) {
        return false;
    }
    const int x0 = std::max(p_rect.x, 0);
    const int x1 = std::min(p_rect.x + p_rect.w, p_width);
    const int y0 = std::max(p_rect.y, 0);
    const int y1 = std::min(p_rect.y + p_rect.h, p_height);
    p_rect = {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
    return p_rect.w > 0 && p_rect.h > 0;
}

// One triangle, vertices in SDL's fixed point (one fractional bit), blended.
void FillTriangle(const Target& p_target, Point p_d0, Point p_d1, Point p_d2, SDL_Color p_c0, SDL_Color p_c1,
                  SDL_Color p_c2, PixelAlpha p_blend) {
    int area = Cross(p_d0, p_d1, p_d2.x, p_d2.y);
    // Three points on one line cover no pixel, and the area is a divisor further down.
    if (area == 0) {
        return;
    }
    const int minX = std::min({p_d0.x, p_d1.x, p_d2.x});
    const int maxX = std::max({p_d0.x, p_d1.x, p_d2.x});
    const int minY = std::min({p_d0.y, p_d1.y, p_d2.y});
    const int maxY = std::max({p_d0.y, p_d1.y, p_d2.y});
    // Back to whole pixels, the right and bottom edges excluded: corners at x = 2 and 10 give
    // columns 1 to 4, whose centres 3 to 9 lie inside, while column 5 has its centre at 11.
    SDL_Rect box{minX >> 1, minY >> 1, (maxX - minX) >> 1, (maxY - minY) >> 1};
    if (!Intersect(box, p_target.width, p_target.height)) {
        return;
    }
    const bool clockwise = area > 0;
    area = std::abs(area);
    // How much each edge value changes from one pixel to the next along a row; the factor 2 is the
    // width of a pixel in half-pixel units. Edge 0 is the one opposite vertex 0, and so on, which
    // lets the edge values serve as vertex weights later.
    int step0 = (p_d1.y - p_d2.y) * 2;
    int step1 = (p_d2.y - p_d0.y) * 2;
    int step2 = (p_d0.y - p_d1.y) * 2;
    int rowStep0 = (p_d2.x - p_d1.x) * 2;
    int rowStep1 = (p_d0.x - p_d2.x) * 2;
    int rowStep2 = (p_d1.x - p_d0.x) * 2;
    // The first pixel's centre.
    const int px = box.x * 2 + 1;
    const int py = box.y * 2 + 1;
    // Edge values at the first centre of the clipped box. For any point the three add up to the
    // triangle's signed double area.
    int row0 = Cross(p_d1, p_d2, px, py);
    int row1 = Cross(p_d2, p_d0, px, py);
    int row2 = Cross(p_d0, p_d1, px, py);
    // Flipping the signs makes inside mean zero or more for both windings, so the row loop needs
    // one test. The steps must flip along with the values.
    if (!clockwise) {
        step0 = -step0;
        step1 = -step1;
        step2 = -step2;
        rowStep0 = -rowStep0;
        rowStep1 = -rowStep1;
        rowStep2 = -rowStep2;
        row0 = -row0;
        row1 = -row1;
        row2 = -row2;
    }
    // On an edge that is neither top nor left, a value of exactly 0 becomes -1 and fails the test.
    // Two triangles sharing an edge therefore do not both blend the pixels on it, which would show
    // as a line in translucent shapes.
    const int bias0 = IsTopLeft(p_d1, p_d2, clockwise) ? 0 : -1;
    const int bias1 = IsTopLeft(p_d2, p_d0, clockwise) ? 0 : -1;
    const int bias2 = IsTopLeft(p_d0, p_d1, clockwise) ? 0 : -1;
    const bool uniform = SameColor(p_c0, p_c1) && SameColor(p_c1, p_c2);
    const Uint32 flat = (Uint32{p_c0.a} << 24) | (Uint32{p_c0.r} << 16) | (Uint32{p_c0.g} << 8) | p_c0.b;
    if (uniform && p_c0.a == 0) {
        return;
    }
    for (int y = 0; y < box.h; ++y) {
        // The pixels of the row inside all three edges: one interval, as each test is
        // linear in x.
        std::int64_t first = 0;
        std::int64_t last = box.w - 1;
        bool empty = false;
        // Narrows first..last by one edge. A step of 0 is a horizontal edge: the whole row is on
        // one side of it, so the row is either kept or emptied.
        const auto limit = [&](int p_value, int p_step) {
            const std::int64_t value = p_value;
            if (p_step == 0) {
                empty = empty || value < 0;
            } else if (p_step > 0) {
                first = std::max(first, FirstAtLeastZero(value, p_step));
            } else {
                last = std::min(last, LastAtLeastZero(value, p_step));
            }
        };
        // The bias takes part in the inside test alone. The colour weights below use the plain
        // edge values, which keep their sum equal to area.
        limit(row0 + bias0, step0);
        limit(row1 + bias1, step1);
        limit(row2 + bias2, step2);
        if (!empty && first <= last) {
            Uint32* line = p_target.pixels + static_cast<std::ptrdiff_t>(box.y + y) * p_target.pitch + box.x;
            if (uniform) {
                BlendRun(line + first, last - first + 1, flat, p_blend);
            } else {
                // Inside the interval no weight is negative and the three sum to area, so each
                // mixed channel stays between those of the vertices. The products are taken in 64
                // bits because an edge value times a channel can outgrow an int.
                for (std::int64_t x = first; x <= last; ++x) {
                    const std::int64_t w0 = row0 + x * step0;
                    const std::int64_t w1 = row1 + x * step1;
                    const std::int64_t w2 = row2 + x * step2;
                    const auto mix = [&](Uint8 p_a, Uint8 p_b, Uint8 p_c) {
                        return static_cast<Uint32>((w0 * p_a + w1 * p_b + w2 * p_c) / area);
                    };
                    const Uint32 color = (mix(p_c0.a, p_c1.a, p_c2.a) << 24) |
                                         (mix(p_c0.r, p_c1.r, p_c2.r) << 16) |
                                         (mix(p_c0.g, p_c1.g, p_c2.g) << 8) | mix(p_c0.b, p_c1.b, p_c2.b);
                    BlendPixel(line[x], color, p_blend);
                }
            }
        }
        // Runs for empty rows too, as the edge values must keep pace with y.
        row0 += rowStep0;
        row1 += rowStep1;
        row2 += rowStep2;
    }
}

// Whether SDL would read triangles prev and current as a rectangle (two triangles sharing
// an edge, axis-aligned, one colour) and fill or copy it as one.
bool IsRectanglePair(const SDL_Vertex* p_v, const int p_prev[3], const int p_k[3]) {
    // Corners are matched by index, not by position: two vertices at the same place count as
    // different. Three shared corners are the same triangle again, not the other half of a
    // rectangle.
    int shared = 0;
    for (int j = 0; j < 3; ++j) {
        if (p_prev[j] == p_k[0] || p_prev[j] == p_k[1] || p_prev[j] == p_k[2]) {
            ++shared;
        }
    }
    if (shared != 2) {
        return false;
    }
    const auto x = [&](int p_i) { return p_v[p_i].position.x; };
    const auto y = [&](int p_i) { return p_v[p_i].position.y; };
    const int k0 = p_k[0];
    const int k1 = p_k[1];
    const int k2 = p_k[2];
    // a becomes the corner with the least x and y and b the one with the greatest. For (0, 0),
    // (10, 5), (0, 5) after (0, 0), (10, 0), (10, 5), a is (0, 0), b is (10, 5), c is (0, 5) and
    // c2 is (10, 0).
    int a = 0;
    if (x(k0) <= x(k1) && y(k0) <= y(k1)) {
        a = x(k0) <= x(k2) && y(k0) <= y(k2) ? k0 : k2;
    } else {
        a = x(k1) <= x(k2) && y(k1) <= y(k2) ? k1 : k2;
    }
    int b = 0;
    if (x(k0) >= x(k1) && y(k0) >= y(k1)) {
        b = x(k0) >= x(k2) && y(k0) >= y(k2) ? k0 : k2;
    } else {
        b = x(k1) >= x(k2) && y(k1) >= y(k2) ? k1 : k2;
    }
    const int c = k0 != a && k0 != b ? k0 : k1 != a && k1 != b ? k1 : k2;
    const int c2 = p_prev[0] != a && p_prev[0] != b   ? p_prev[0]
                   : p_prev[1] != a && p_prev[1] != b ? p_prev[1]
                                                      : p_prev[2];
    // The third corner must take one coordinate from a and the other from b, which puts it at one
    // of the two remaining corners of the box they span.
    const auto rectangle = [&](int p_third) {
        return (x(a) == x(p_third) && y(b) == y(p_third)) || (y(a) == y(p_third) && x(b) == x(p_third));
    };
    if (!rectangle(c) || !rectangle(c2)) {
        return false;
    }
    const SDL_Color color = p_v[a].color;
    return SameColor(color, p_v[b].color) && SameColor(color, p_v[c].color) &&
           SameColor(color, p_v[c2].color);
}

} // namespace

// Exposes the 64-bit loop in every build, including those where OverRun takes the SSE2 path, so
// that the two can be compared.
void OverRunPortable(Uint32* p_dst, int p_count, Uint32 p_r, Uint32 p_g, Uint32 p_b, Uint32 p_inverse) {
    OverRunPortableImpl(p_dst, p_count, p_r, p_g, p_b, p_inverse);
}

// The portable counterpart of BlendRun with the Mmx rounding. Alphas 0 and 255 skip the pair loop,
// whose arithmetic holds for 1 to 254, and are left to BlendPixel.
void BlendRunPortable(Uint32* p_dst, int p_count, Uint32 p_src) {
    const Uint32 alpha = p_src >> 24;
    std::int64_t i = alpha == 0 || alpha == 255 ? 0 : BlendRunMmxPairs(p_dst, p_count, p_src);
    for (; i < p_count; ++i) {
        BlendPixel(p_dst[i], p_src, PixelAlpha::Mmx);
    }
}

// Checks that a surface can be written as plain 32-bit pixels: the right format, no locking
// needed, and a pitch that is a whole number of pixels. The Target points into the surface's own
// memory, so it must not outlive the surface.
std::optional<Target> TargetOf(SDL_Surface* p_surface) {
    if (p_surface == nullptr || p_surface->format == nullptr ||
        p_surface->format->format != SDL_PIXELFORMAT_RGB888 || SDL_MUSTLOCK(p_surface) ||
        p_surface->pixels == nullptr || p_surface->pitch % 4 != 0) {
        return std::nullopt;
    }
    SDL_Rect clip{};
    SDL_GetClipRect(p_surface, &clip);
    // Drawing here is cut to the surface's width and height and knows no other clip, so a surface
    // with a smaller clip rectangle is refused.
    if (clip.x != 0 || clip.y != 0 || clip.w != p_surface->w || clip.h != p_surface->h) {
        return std::nullopt;
    }
    return Target{static_cast<Uint32*>(p_surface->pixels), p_surface->pitch / 4, p_surface->w, p_surface->h};
}

namespace {
// SDL_UpperBlit's clipping, to the source and then to the target: what is left to copy.
struct Clipped {
    // sx, sy is the first pixel read from the source; x, y is the first one written on the target.
    int sx;
    int sy;
    int x;
    int y;
    int w;
    int h;
};
std::optional<Clipped> Clip(const Target& p_target, int p_sourceWidth, int p_sourceHeight, SDL_Rect p_from,
                            int p_x, int p_y) {
    Clipped c{p_from.x, p_from.y, p_x, p_y, p_from.w, p_from.h};
    // Columns outside the source are dropped from the width, and the target position moves along
    // by as many, so the remaining pixels land where they would have anyway.
    if (c.sx < 0) {
        c.w += c.sx;
        c.x -= c.sx;
        c.sx = 0;
    }
    c.w = std::min(c.w, p_sourceWidth - c.sx);
    if (c.sy < 0) {
        c.h += c.sy;
        c.y -= c.sy;
        c.sy = 0;
    }
    c.h = std::min(c.h, p_sourceHeight - c.sy);
    // Moves the source start by what is cut off on the target's left. A part starting at source
    // column 1, 18 wide and placed at x = -6, becomes 12 wide, read from column 7 and drawn at 0.
    if (c.x < 0) {
        c.w += c.x;
        c.sx -= c.x;
        c.x = 0;
    }
    c.w = std::min(c.w, p_target.width - c.x);
    if (c.y < 0) {
        c.h += c.y;
        c.sy -= c.y;
        c.y = 0;
    }
    c.h = std::min(c.h, p_target.height - c.y);
    // A part wholly outside gives a zero or negative size here, which must not reach the row
    // loops.
    if (c.w <= 0 || c.h <= 0) {
        return std::nullopt;
    }
    return c;
}

bool Modulated(SDL_Color p_mod) {
    return p_mod.r != 255 || p_mod.g != 255 || p_mod.b != 255 || p_mod.a != 255;
}

// One row of a blended copy.
void CopyRow(Uint32* p_dst, const Uint32* p_src, int p_count, SDL_Color p_mod, bool p_modulated,
             PixelAlpha p_blend) {
    // Untinted pixels depend on p_blend, whereas the tinted path below has one rounding for both
    // values and ignores it.
    if (!p_modulated) {
        for (int i = 0; i < p_count; ++i) {
            BlendPixel(p_dst[i], p_src[i], p_blend);
        }
        return;
    }
    // SDL's generic modulated blend: tint, weigh by alpha, then over the target; the result's
    // top byte is 0. A run of equal source pixels (a mask's inside, a glyph's background) is
    // tinted once.
    for (int i = 0; i < p_count;) {
        const Uint32 s = p_src[i];
        int end = i + 1;
#if defined(__SSE2__)
        // Steps over four equal pixels at a time; the loop after it finds the exact end of the
        // run.
        const __m128i same = _mm_set1_epi32(static_cast<int>(s));
        while (end + 4 <= p_count &&
               _mm_movemask_epi8(_mm_cmpeq_epi32(
                   _mm_loadu_si128(reinterpret_cast<const __m128i*>(p_src + end)), same)) == 0xFFFF) {
            end += 4;
        }
#endif
        while (end < p_count && p_src[end] == s) {
            ++end;
        }
        // For a white source of alpha 128 tinted {200, 90, 40, 255}, a is 128 and red becomes 200
        // * 128 / 255 = 100. Over a target red of 255 the result is 100 + 127 = 227.
        const Uint32 a = Div255((s >> 24) * p_mod.a);
        Uint32 r = Div255(((s >> 16) & 0xFF) * p_mod.r);
        Uint32 g = Div255(((s >> 8) & 0xFF) * p_mod.g);
        Uint32 b = Div255((s & 0xFF) * p_mod.b);
        if (a < 255) {
            r = Div255(r * a);
            g = Div255(g * a);
            b = Div255(b * a);
        }
        // Runs with a = 0 come through here as well: an inverse of 255 returns every colour
        // channel unchanged, but the top byte is cleared.
        OverRun(p_dst + i, end - i, r, g, b, 255 - a);
        i = end;
    }
}
} // namespace

// Copies p_from unscaled so that its top-left lands on (p_x, p_y). p_sourcePitch counts pixels,
// not bytes. Parts outside the source or the target are cut off, and with nothing left the call
// does nothing.
void Copy(const Target& p_target, const Uint32* p_source, int p_sourcePitch, int p_sourceWidth,
          int p_sourceHeight, SDL_Rect p_from, int p_x, int p_y, SDL_Color p_mod, PixelAlpha p_blend) {
    const std::optional<Clipped> c = Clip(p_target, p_sourceWidth, p_sourceHeight, p_from, p_x, p_y);
    if (!c) {
        return;
    }
    const bool modulated = Modulated(p_mod);
    for (int row = 0; row < c->h; ++row) {
        CopyRow(p_target.pixels + static_cast<std::ptrdiff_t>(c->y + row) * p_target.pitch + c->x,
                p_source + static_cast<std::ptrdiff_t>(c->sy + row) * p_sourcePitch + c->sx, c->w, p_mod,
                modulated, p_blend);
    }
}

// Copies part of a white mask of which just the top-left quarter is stored. The sizes and p_from
// refer to the full mask; each row is rebuilt in a buffer and passed to CopyRow, so the result
// matches Copy with the whole mask.
void CopyMirrored(const Target& p_target, const Uint8* p_quadrant, int p_sourceWidth, int p_sourceHeight,
                  SDL_Rect p_from, int p_x, int p_y, SDL_Color p_mod, PixelAlpha p_blend) {
    const std::optional<Clipped> c = Clip(p_target, p_sourceWidth, p_sourceHeight, p_from, p_x, p_y);
    if (!c) {
        return;
    }
    // Rounded up so that an odd size keeps its middle column: a mask 5 wide stores 3, and columns
    // 0 to 4 read 0, 1, 2, 1, 0.
    const int quadrantWidth = (p_sourceWidth + 1) / 2;
    const bool modulated = Modulated(p_mod);
    // The row as the full mask holds it: white, its alpha mirrored from the quadrant.
    thread_local std::vector<Uint32> row;
    // The buffer belongs to the thread and keeps its memory between calls, so drawing many small
    // corners does not allocate each time.
    row.resize(static_cast<std::size_t>(c->w));
    for (int y = 0; y < c->h; ++y) {
        const int sy = c->sy + y;
        const Uint8* alphas =
            p_quadrant + static_cast<std::ptrdiff_t>(std::min(sy, p_sourceHeight - 1 - sy)) * quadrantWidth;
        for (int x = 0; x < c->w; ++x) {
            const int sx = c->sx + x;
            row[static_cast<std::size_t>(x)] =
                (Uint32{alphas[std::min(sx, p_sourceWidth - 1 - sx)]} << 24) | 0x00FFFFFFu;
        }
        CopyRow(p_target.pixels + static_cast<std::ptrdiff_t>(c->y + y) * p_target.pitch + c->x, row.data(),
                c->w, p_mod, modulated, p_blend);
    }
}

void FillRects(const Target& p_target, const SDL_Rect* p_rects, int p_count, SDL_Color p_color) {
    // The colour is multiplied by its alpha once for all the rectangles, in the form OverRun
    // expects.
    const Uint32 r = Div255(Uint32{p_color.r} * p_color.a);
    const Uint32 g = Div255(Uint32{p_color.g} * p_color.a);
    const Uint32 b = Div255(Uint32{p_color.b} * p_color.a);
    for (int i = 0; i < p_count; ++i) {
        // Queued rectangles are at least one pixel each way.
        SDL_Rect rect{p_rects[i].x, p_rects[i].y, std::max(p_rects[i].w, 1), std::max(p_rects[i].h, 1)};
        if (!Intersect(rect, p_target.width, p_target.height)) {
            continue;
        }
        // Rectangles are blended one after another, so where two overlap the colour is laid on
        // twice.
        for (int y = rect.y; y < rect.y + rect.h; ++y) {
            OverRun(p_target.pixels + static_cast<std::ptrdiff_t>(y) * p_target.pitch + rect.x, rect.w, r, g,
                    b, 255 - p_color.a);
        }
    }
}

// Draws a list of triangles, three indices each. False means that nothing was drawn: an index is
// out of range, or two neighbouring triangles form a rectangle, which SDL would draw by another
// path. Both checks finish before the first pixel is written, so the caller can still draw the
// whole batch another way.
bool FillTriangles(const Target& p_target, const SDL_Vertex* p_vertices, int p_vertexCount,
                   const int* p_indices, int p_indexCount, PixelAlpha p_blend) {
    for (int i = 0; i < p_indexCount; ++i) {
        if (p_indices[i] < 0 || p_indices[i] >= p_vertexCount) {
            return false;
        }
    }
    // -1 marks that there is no previous triangle yet; real indices have just been checked to be 0
    // or more.
    int prev[3] = {-1, -1, -1};
    for (int i = 0; i + 2 < p_indexCount; i += 3) {
        const int k[3] = {p_indices[i], p_indices[i + 1], p_indices[i + 2]};
        if (prev[0] != -1 && IsRectanglePair(p_vertices, prev, k)) {
            return false;
        }
        std::copy(k, k + 3, prev);
    }
    // Vertices land on whole pixels, truncated, in fixed point.
    const auto point = [&](int p_index) {
        // The cast drops the fraction towards zero before doubling, so x = 7.75 becomes 14 and
        // -3.5 becomes -6. Vertices are therefore even, which the box in FillTriangle relies on.
        const SDL_FPoint& p = p_vertices[p_index].position;
        return Point{static_cast<int>(p.x) * 2, static_cast<int>(p.y) * 2};
    };
    // Indices left over after the last full triple are ignored.
    for (int i = 0; i + 2 < p_indexCount; i += 3) {
        const int a = p_indices[i];
        const int b = p_indices[i + 1];
        const int c = p_indices[i + 2];
        FillTriangle(p_target, point(a), point(b), point(c), p_vertices[a].color, p_vertices[b].color,
                     p_vertices[c].color, p_blend);
    }
    return true;
}

// Makes a texture from a surface, with alpha blending switched on. On a software renderer an
// ARGB8888 surface is uploaded unconverted into a streaming texture of the same format; other
// cases, or a failure there, fall back to SDL's own conversion. The surface stays the caller's,
// the texture becomes the caller's to destroy, and the result may be nullptr.
SDL_Texture* TextureFrom(SDL_Renderer* p_renderer, SDL_Surface* p_surface) {
    SDL_RendererInfo info{};
    if (p_surface->format->format == SDL_PIXELFORMAT_ARGB8888 &&
        SDL_GetRendererInfo(p_renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0) {
        SDL_Texture* texture = SDL_CreateTexture(p_renderer, SDL_PIXELFORMAT_ARGB8888,
                                                 SDL_TEXTUREACCESS_STREAMING, p_surface->w, p_surface->h);
        if (texture != nullptr &&
            SDL_UpdateTexture(texture, nullptr, p_surface->pixels, p_surface->pitch) == 0) {
            SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
            return texture;
        }
        // The half-made texture is released before the fallback creates another.
        if (texture != nullptr) {
            SDL_DestroyTexture(texture);
        }
    }
    SDL_Texture* texture = SDL_CreateTextureFromSurface(p_renderer, p_surface);
    if (texture != nullptr) {
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    }
    return texture;
}

// Draws one small scene with SDL and then with the functions above, and returns the rounding whose
// bytes are identical. An empty result means that neither matched or that the test surfaces could
// not be set up, so the code here cannot replace SDL's output.
std::optional<PixelAlpha> Calibrate() {
    constexpr int WIDTH = 61;
    constexpr int HEIGHT = 47;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, WIDTH, HEIGHT, 32, SDL_PIXELFORMAT_RGB888);
    SDL_Surface* sprite = SDL_CreateRGBSurfaceWithFormat(0, 19, 13, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = surface != nullptr ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    std::optional<PixelAlpha> found;
    if (renderer != nullptr && sprite != nullptr && TargetOf(surface)) {
        // Every byte of the target and source varies, alphas 0 and 255 included.
        Uint32 seed = 0x2545F491u;
        // A xorshift generator with a fixed start: the scene is the same on every run, and so is
        // the answer on a given machine.
        const auto next = [&seed] {
            seed ^= seed << 13;
            seed ^= seed >> 17;
            seed ^= seed << 5;
            return seed;
        };
        const auto fill = [&](SDL_Surface* p_surface) {
            for (int y = 0; y < p_surface->h; ++y) {
                auto* row =
                    reinterpret_cast<Uint32*>(static_cast<Uint8*>(p_surface->pixels) + y * p_surface->pitch);
                for (int x = 0; x < p_surface->w; ++x) {
                    Uint32 pixel = next();
                    // About one pixel in eight is made fully clear and one in eight opaque, as
                    // random top bytes would seldom hit the two values that BlendPixel treats
                    // apart.
                    const Uint32 pick = pixel & 7;
                    if (pick == 0) {
                        pixel &= 0x00FFFFFF;
                    } else if (pick == 1) {
                        pixel |= 0xFF000000;
                    }
                    row[x] = pixel;
                }
            }
        };
        fill(surface);
        fill(sprite);
        const std::size_t bytes = static_cast<std::size_t>(surface->pitch) * HEIGHT;
        // Kept from before SDL draws, because each attempt below has to blend over the same
        // background.
        const std::vector<Uint8> start(static_cast<Uint8*>(surface->pixels),
                                       static_cast<Uint8*>(surface->pixels) + bytes);
        SDL_Texture* texture = TextureFrom(renderer, sprite);

        // The first tint changes nothing and so takes the untinted path, the one copy whose result
        // depends on the rounding; the others cover colour, alpha and both together.
        const SDL_Color mods[] = {
            {255, 255, 255, 255}, {200, 90, 40, 255}, {255, 255, 255, 131}, {17, 230, 99, 64}};
        // One place lies inside the target; the others hang over the left, the top and right, and
        // the bottom edge, to exercise the clipping.
        const SDL_Point places[] = {{5, 4}, {-6, 30}, {50, -3}, {22, 40}};
        const SDL_Color tints[] = {
            {255, 40, 40, 255}, {10, 200, 90, 140}, {250, 250, 250, 0}, {90, 60, 30, 1}};
        std::vector<SDL_Vertex> vertices;
        std::vector<int> indices;
        for (int t = 0; t < 12; ++t) {
            const int base = static_cast<int>(vertices.size());
            for (int corner = 0; corner < 3; ++corner) {
                const float x = static_cast<float>(static_cast<int>(next() % 90) - 15) + 0.25f * (next() % 4);
                // Quarter-pixel fractions test the truncation of vertices, and the range reaches
                // past the target on every side.
                const float y = static_cast<float>(static_cast<int>(next() % 70) - 12) + 0.25f * (next() % 4);
                // Every third triangle has a single colour and goes through BlendRun; the rest
                // blend between vertex colours.
                const SDL_Color color = t % 3 == 0 ? tints[t % 4] : tints[(t + corner) % 4];
                vertices.push_back({{x, y}, color, {0, 0}});
            }
            // Each triangle has its own three vertices, so none share an index and FillTriangles
            // does not refuse the list as containing a rectangle.
            indices.insert(indices.end(), {base, base + 1, base + 2});
        }

        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
        for (int i = 0; i < 4; ++i) {
            SDL_SetTextureColorMod(texture, mods[i].r, mods[i].g, mods[i].b);
            SDL_SetTextureAlphaMod(texture, mods[i].a);
            const SDL_Rect from{i, 1, 19 - i, 12};
            const SDL_Rect to{places[i].x, places[i].y, from.w, from.h};
            SDL_RenderCopy(renderer, texture, &from, &to);
        }
        // Includes a rectangle of width 0, which is drawn one pixel wide, and two that reach over
        // the edges.
        const SDL_Rect rects[] = {{3, 7, 30, 9}, {-4, 20, 12, 40}, {40, 2, 0, 11}, {55, 44, 9, 9}};
        const SDL_Color fillColor{230, 120, 15, 97};
        SDL_SetRenderDrawColor(renderer, fillColor.r, fillColor.g, fillColor.b, fillColor.a);
        SDL_RenderFillRects(renderer, rects, 4);
        SDL_RenderGeometry(renderer, nullptr, vertices.data(), static_cast<int>(vertices.size()),
                           indices.data(), static_cast<int>(indices.size()));
        // SDL queues its drawing, so the surface has to be brought up to date before its bytes are
        // copied and then overwritten.
        SDL_RenderFlush(renderer);
        const std::vector<Uint8> sdl(static_cast<Uint8*>(surface->pixels),
                                     static_cast<Uint8*>(surface->pixels) + bytes);

        for (PixelAlpha blend : {PixelAlpha::Mmx, PixelAlpha::Scalar}) {
            std::memcpy(surface->pixels, start.data(), bytes);
            const Target target = *TargetOf(surface);
            bool drawn = true;
            for (int i = 0; i < 4; ++i) {
                const SDL_Rect from{i, 1, 19 - i, 12};
                Copy(target, static_cast<const Uint32*>(sprite->pixels), sprite->pitch / 4, sprite->w,
                     sprite->h, from, places[i].x, places[i].y, mods[i], blend);
            }
            // Copies, rectangles and triangles must follow the order used with SDL, since blending
            // over each other's pixels depends on it.
            FillRects(target, rects, 4, fillColor);
            drawn = FillTriangles(target, vertices.data(), static_cast<int>(vertices.size()), indices.data(),
                                  static_cast<int>(indices.size()), blend);
            // Compares whole rows, the unused top bytes included; a single differing byte rules
            // the rounding out.
            if (drawn && std::memcmp(surface->pixels, sdl.data(), bytes) == 0) {
                found = blend;
                break;
            }
        }
        // The texture belongs to the renderer and goes first, then the renderer, and last the
        // surface it draws into.
        if (texture != nullptr) {
            SDL_DestroyTexture(texture);
        }
    }
    if (renderer != nullptr) {
        SDL_DestroyRenderer(renderer);
    }
    // Both may be null if creation failed, which SDL_FreeSurface accepts.
    SDL_FreeSurface(sprite);
    SDL_FreeSurface(surface);
    return found;
}

} // namespace engine::SoftwareBlend
