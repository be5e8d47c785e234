/*
 * Holds the direct pixel drawing to SDL's software renderer, byte for byte. Random shapes go
 * through both and the two surfaces are compared after each step; then the portable run functions
 * are checked against restated formulas, first over all channel values and then over short runs;
 * last, a whole UI scene is drawn twice. Equality is exact because direct and SDL drawing are
 * mixed in one picture, where a difference of one level could show as a seam. The random numbers
 * come from fixed seeds, so a failing step can be repeated.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "UiSceneHelpers.h"
#include "platform/render/DrawList.h"
#include "platform/render/OffscreenTarget.h"
#include "platform/render/SoftwareBlend.h"
#include "platform/render/UiRenderer.h"
#include "platform/ui/Text.h"
#include "support/EngineTest.h"

using namespace engine;

namespace {

// An empty functor type as deleter adds no size to the pointer and lets Surface free itself on an
// early return from a failed ASSERT.
struct SurfaceDeleter {
    void operator()(SDL_Surface* p_surface) const { SDL_FreeSurface(p_surface); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

Surface NewSurface(int p_width, int p_height, Uint32 p_format) {
    return Surface(SDL_CreateRGBSurfaceWithFormat(0, p_width, p_height, 32, p_format));
}

// A small deterministic generator; every byte varies, alphas 0 and 255 come up often.
struct Random {
    // Must not start at 0: shifting and xoring zero gives zero, so the sequence would never leave
    // it. The seeds used here are all nonzero.
    Uint32 state;
    Uint32 Next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    // Both ends are included: Between(1, 4) takes Next() % 4, which is 0 to 3, and adds 1. The
    // high end must not be below the low one, since a span of 0 would divide by zero.
    int Between(int p_low, int p_high) { return p_low + static_cast<int>(Next() % (p_high - p_low + 1)); }
    Uint8 Channel() {
        // One pick in six gives 0 and one in six gives 255, the two alphas at which a blend may
        // skip or replace a pixel outright.
        const Uint32 pick = Next() % 6;
        return pick == 0 ? 0 : pick == 1 ? 255 : static_cast<Uint8>(Next());
    }
    SDL_Color Color() {
        // Values in braces are evaluated from left to right, so the channels draw from the
        // generator in a fixed order.
        return {static_cast<Uint8>(Next()), static_cast<Uint8>(Next()), static_cast<Uint8>(Next()),
                Channel()};
    }
    void Fill(SDL_Surface* p_surface) {
        for (int y = 0; y < p_surface->h; ++y) {
            // The pitch is in bytes, so the row is found on a byte pointer first and only then
            // read as 32-bit pixels.
            auto* row =
                reinterpret_cast<Uint32*>(static_cast<Uint8*>(p_surface->pixels) + y * p_surface->pitch);
            for (int x = 0; x < p_surface->w; ++x) {
                row[x] = (Uint32{Channel()} << 24) | (Next() & 0xFFFFFF);
            }
        }
    }
};

std::vector<Uint8> Bytes(const SDL_Surface* p_surface) {
    const auto* pixels = static_cast<const Uint8*>(p_surface->pixels);
    // Takes the whole buffer, row padding included, so two results are comparable only when their
    // surfaces share size, format and pitch.
    return {pixels, pixels + static_cast<std::size_t>(p_surface->pitch) * p_surface->h};
}

class SoftwareBlendTest : public ::testing::TestWithParam<Uint32> {};

// The same random drawing through SDL's software renderer and drawn directly: every byte of
// the target equal, its unused top byte included.
TEST_P(SoftwareBlendTest, DrawsEveryByteAsSdlsSoftwareRendererDoes) {
    // Finds which per-pixel alpha blend the SDL at hand uses. The result is passed to Copy and
    // FillTriangles below, which could not match SDL with the wrong one.
    const std::optional<SoftwareBlend::PixelAlpha> blend = SoftwareBlend::Calibrate();
    ASSERT_TRUE(blend.has_value()) << "no blend of this SDL matched: the direct drawing is off here";
    Random random{GetParam()};
    const int width = random.Between(40, 160);
    const int height = random.Between(40, 160);
    Surface bySdl = NewSurface(width, height, SDL_PIXELFORMAT_RGB888);
    random.Fill(bySdl.get());
    Surface direct = NewSurface(width, height, SDL_PIXELFORMAT_RGB888);
    // Both surfaces must start out equal, as blending depends on what is already there. One pitch
    // serves for both because width and format are the same.
    std::memcpy(direct->pixels, bySdl->pixels, static_cast<std::size_t>(bySdl->pitch) * height);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(bySdl.get());
    ASSERT_NE(renderer, nullptr) << SDL_GetError();
    // A renderer's draw mode starts as no blending, in which rectangles and untextured triangles
    // would replace the target instead of mixing with it.
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    const SoftwareBlend::Target target = *SoftwareBlend::TargetOf(direct.get());

    int triangleBatches = 0;
    for (int step = 0; step < 60; ++step) {
        switch (random.Next() % 3) {
        case 0: { // a tinted copy, 1:1, often over an edge
            Surface sprite =
                NewSurface(random.Between(1, 50), random.Between(1, 50), SDL_PIXELFORMAT_ARGB8888);
            random.Fill(sprite.get());
            SDL_Texture* texture = SoftwareBlend::TextureFrom(renderer, sprite.get());
            // A third of the copies are untinted: a white mod leaves the sprite's colours and
            // alpha as they are.
            const SDL_Color mod = random.Next() % 3 == 0 ? SDL_Color{255, 255, 255, 255} : random.Color();
            const SDL_Rect from{random.Between(0, sprite->w - 1), random.Between(0, sprite->h - 1), 0, 0};
            // The size is drawn from what is left beyond the corner, so the part stays inside the
            // sprite: with a width of 10 and x at 7 it is 1 to 3 wide.
            const SDL_Rect part{from.x, from.y, random.Between(1, sprite->w - from.x),
                                random.Between(1, sprite->h - from.y)};
            // Starts as far as 30 pixels before the target or right at its far edge, so clipping
            // is met on every side and some copies miss the target entirely.
            const SDL_Rect to{random.Between(-30, width), random.Between(-30, height), part.w, part.h};
            SDL_SetTextureColorMod(texture, mod.r, mod.g, mod.b);
            SDL_SetTextureAlphaMod(texture, mod.a);
            SDL_RenderCopy(renderer, texture, &part, &to);
            // SDL queues its drawing. Without the flush the surface could still lack this step
            // when the bytes are compared.
            SDL_RenderFlush(renderer);
            SDL_DestroyTexture(texture);
            // Copy takes the row length in pixels, hence the byte pitch divided by 4.
            SoftwareBlend::Copy(target, static_cast<const Uint32*>(sprite->pixels), sprite->pitch / 4,
                                sprite->w, sprite->h, part, to.x, to.y, mod, *blend);
            break;
        }
        case 1: { // translucent rectangles, empty ones included
            std::vector<SDL_Rect> rects;
            for (int i = random.Between(1, 4); i > 0; --i) {
                rects.push_back({random.Between(-20, width), random.Between(-20, height),
                                 random.Between(0, 90), random.Between(0, 90)});
            }
            SDL_Color color = random.Color();
            // The remainder gives 0 to 254, so an opaque rectangle is never among the fills
            // compared here.
            color.a = static_cast<Uint8>(random.Next() % 255);
            SDL_SetRenderDrawColor(renderer, color.r, color.g, color.b, color.a);
            SDL_RenderFillRects(renderer, rects.data(), static_cast<int>(rects.size()));
            SDL_RenderFlush(renderer);
            SoftwareBlend::FillRects(target, rects.data(), static_cast<int>(rects.size()), color);
            break;
        }
        default: { // a strip of triangles sharing vertices, as a feathered outline is
            std::vector<SDL_Vertex> vertices;
            std::vector<int> indices;
            const int count = random.Between(3, 10);
            for (int i = 0; i < count; ++i) {
                // Quarter-pixel positions test how coverage is rounded at the edges, and the 40
                // pixels of overhang test clipping.
                const float x =
                    static_cast<float>(random.Between(-40, width + 40)) + 0.25f * random.Between(0, 3);
                const float y =
                    static_cast<float>(random.Between(-40, height + 40)) + 0.25f * random.Between(0, 3);
                // About half of the vertices share one colour, so some triangles are flat and
                // others shade from corner to corner.
                vertices.push_back(
                    {{x, y}, random.Next() % 2 == 0 ? SDL_Color{90, 30, 200, 180} : random.Color(), {0, 0}});
            }
            // Five vertices give the triangles 0 1 2, 1 2 3 and 2 3 4. Neighbours share an edge,
            // where a pixel drawn twice or left out would show.
            for (int i = 0; i + 2 < count; ++i) {
                indices.insert(indices.end(), {i, i + 1, i + 2});
            }
            SDL_RenderGeometry(renderer, nullptr, vertices.data(), count, indices.data(),
                               static_cast<int>(indices.size()));
            SDL_RenderFlush(renderer);
            // A false result means that nothing was drawn, and the caller has to leave the batch
            // to SDL.
            if (SoftwareBlend::FillTriangles(target, vertices.data(), count, indices.data(),
                                             static_cast<int>(indices.size()), *blend)) {
                ++triangleBatches;
            } else { // SDL drew a rectangle of them: take its pixels and go on
                std::memcpy(direct->pixels, bySdl->pixels, static_cast<std::size_t>(bySdl->pitch) * height);
            }
            break;
        }
        }
        // Compared after each step and stopped at the first difference, because later steps would
        // blend over pixels that already differ.
        ASSERT_EQ(Bytes(bySdl.get()), Bytes(direct.get())) << "step " << step << " of seed " << GetParam();
    }
    // Batches left to SDL are copied over and so always match. This makes sure that enough of
    // them, out of about 20 expected, were really drawn directly.
    EXPECT_GT(triangleBatches, 5);
    // The renderer draws into bySdl without owning it, so it has to go before the surface is freed
    // at the end of the scope.
    SDL_DestroyRenderer(renderer);
}

INSTANTIATE_TEST_SUITE_P(Seeds, SoftwareBlendTest,
                         ::testing::Values(1u, 7u, 1234u, 99991u, 0xC0FFEEu, 31337u));

TEST(SoftwareBlendRectangles, TwoTrianglesSdlWouldFillAsARectangleAreLeftToIt) {
    Surface surface = NewSurface(20, 20, SDL_PIXELFORMAT_RGB888);
    const SoftwareBlend::Target target = *SoftwareBlend::TargetOf(surface.get());
    const SDL_Color color{10, 20, 30, 128};
    // Four corners in one colour, split along a diagonal into 0 1 2 and 0 2 3: together an upright
    // rectangle, 10 wide and 7 high.
    const SDL_Vertex quad[4] = {
        {{2, 2}, color, {}}, {{12, 2}, color, {}}, {{12, 9}, color, {}}, {{2, 9}, color, {}}};
    const int indices[6] = {0, 1, 2, 0, 2, 3};
    EXPECT_FALSE(SoftwareBlend::FillTriangles(target, quad, 4, indices, 6, SoftwareBlend::PixelAlpha::Mmx));
    // Pixel (5, 5) lies well inside the rectangle, and a new surface starts as zeros, so a 0 here
    // means that no blend touched it.
    EXPECT_EQ(static_cast<Uint32*>(surface->pixels)[5 * 20 + 5], 0u) << "nothing drawn";
    Surface argb = NewSurface(20, 20, SDL_PIXELFORMAT_ARGB8888);
    EXPECT_FALSE(SoftwareBlend::TargetOf(argb.get()).has_value())
        << "only the RGB888 target is drawn directly";
}

namespace {
// SDL's blend of a colour channel over a target channel, restated.
Uint32 Over(Uint32 p_color, Uint32 p_alpha, Uint32 p_dst) {
    // Divides by 255, rounding down. The two products are divided apart, and that matters: colour
    // 200 at alpha 128 over 100 gives 25600 -> 100 and 12700 -> 49, so 149, while dividing their
    // sum once would give 150.
    const auto div255 = [](Uint32 p) { return (p + 1 + (p >> 8)) >> 8; };
    return div255(p_color * p_alpha) + div255((255 - p_alpha) * p_dst);
}

Uint32 OverPixel(Uint32 p_dst, Uint8 p_r, Uint8 p_g, Uint8 p_b, Uint32 p_alpha) {
    // The top byte comes out as 0 whatever the target held there, so code checked against this has
    // to clear it.
    return (Over(p_r, p_alpha, (p_dst >> 16) & 0xFF) << 16) | (Over(p_g, p_alpha, (p_dst >> 8) & 0xFF) << 8) |
           Over(p_b, p_alpha, p_dst & 0xFF);
}

Uint32 SourceOf(SDL_Color p_color) {
    return (Uint32{p_color.a} << 24) | (Uint32{p_color.r} << 16) | (Uint32{p_color.g} << 8) | p_color.b;
}

// SDL's MMX blend of a source pixel over a target pixel, restated: each 16-bit lane
// (s * w >> 8) + (t * (255 - a) >> 8), the alpha lane weighed by 255.
Uint32 MmxPixel(Uint32 p_dst, Uint32 p_src) {
    const Uint32 alpha = p_src >> 24;
    // The ends need their own case, because shifting by 8 divides by 256: at alpha 255 a channel
    // of 255 would become 65025 >> 8 = 254 and an opaque pixel would darken.
    if (alpha == 0 || alpha == 255) {
        return alpha == 0 ? p_dst : p_src;
    }
    Uint32 out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        // Weighing alpha by itself would square it. With 255, a source alpha of 128 over a target
        // alpha of 255 gives 127 + 126 = 253.
        const Uint32 weight = shift == 24 ? 255 : alpha;
        out |= ((((p_src >> shift) & 0xFF) * weight >> 8) + (((p_dst >> shift) & 0xFF) * (255 - alpha) >> 8))
               << shift;
    }
    return out;
}

// The portable forms (and the per-pixel blend all builds share) and the formulas they must
// match.
struct Case {
    const char* name;
    // Blends p_color over p_count pixels in place, whereas expected works out a single pixel from
    // its old value.
    void (*draw)(Uint32* p_pixels, int p_count, SDL_Color p_color);
    Uint32 (*expected)(Uint32 p_dst, SDL_Color p_color);
    // Tells whether the result depends on the target's top byte, and so whether the exhaustive
    // test has to step that byte through its values.
    bool topByteRead;
};
const Case PORTABLE_CASES[] = {
    {"colour over (rectangles, tinted copies)",
     [](Uint32* p_pixels, int p_count, SDL_Color p_color) {
         // Blending over 0 leaves just the colour's own share, the same for the whole run. It can
         // be worked out once because the formula rounds the two shares separately.
         const auto pre = [&](Uint8 p_channel) { return Over(p_channel, p_color.a, 0); };
         SoftwareBlend::OverRunPortable(p_pixels, p_count, pre(p_color.r), pre(p_color.g), pre(p_color.b),
                                        255 - p_color.a);
     },
     [](Uint32 p_dst, SDL_Color p_color) {
         return OverPixel(p_dst, p_color.r, p_color.g, p_color.b, p_color.a);
     },
     false},
    {"MMX blend of one pixel (flat triangles)",
     [](Uint32* p_pixels, int p_count, SDL_Color p_color) {
         SoftwareBlend::BlendRunPortable(p_pixels, p_count, SourceOf(p_color));
     },
     [](Uint32 p_dst, SDL_Color p_color) { return MmxPixel(p_dst, SourceOf(p_color)); }, true},
    {"MMX blend per pixel (images, glyphs)",
     [](Uint32* p_pixels, int p_count, SDL_Color p_color) {
         // One pixel more than needed, so that a run of 0 pixels still passes a real source
         // pointer.
         const std::vector<Uint32> source(static_cast<std::size_t>(p_count) + 1, SourceOf(p_color));
         // The run is presented as a target one row high, and the white tint leaves the source
         // pixels unchanged.
         SoftwareBlend::Copy({p_pixels, p_count, p_count, 1}, source.data(), p_count, p_count, 1,
                             {0, 0, p_count, 1}, 0, 0, {255, 255, 255, 255}, SoftwareBlend::PixelAlpha::Mmx);
     },
     [](Uint32 p_dst, SDL_Color p_color) { return MmxPixel(p_dst, SourceOf(p_color)); }, true},
};
} // namespace

// The 64-bit lanes of builds without SSE2 (the browser's) against the formulas, for every
// colour channel, alpha and target channel; each channel sees all of them.
TEST(SoftwareBlendPortable, EveryChannelAlphaAndTargetTripleMatchesTheFormula) {
    std::vector<Uint32> run(256);
    Random random{0x9E3779B9u};
    for (const Case& c : PORTABLE_CASES) {
        SCOPED_TRACE(c.name);
        int wrong = 0;
        for (Uint32 alpha = 0; alpha < 256; ++alpha) {
            for (Uint32 color = 0; color < 256; ++color) {
                // Green runs backwards and blue steps by 7. As 7 is odd, color * 7 + 3 meets each
                // of the 256 byte values once, so the channels cover all values yet differ within
                // a pixel, and swapped channels would be noticed.
                const SDL_Color source{static_cast<Uint8>(color), static_cast<Uint8>(255 - color),
                                       static_cast<Uint8>(color * 7 + 3), static_cast<Uint8>(alpha)};
                for (Uint32 d = 0; d < 256; ++d) {
                    // The top byte is random where it is not read; where it is, it takes every value.
                    const Uint32 top = c.topByteRead ? (d * 91 + 17) & 0xFF : random.Next() >> 24;
                    // One pixel per target value. Blue uses the odd factor 13 for the same reason
                    // as above, so each channel meets every pairing of colour and target.
                    run[d] = (top << 24) | (d << 16) | ((255 - d) << 8) | ((d * 13 + 5) & 0xFF);
                }
                // Drawing overwrites the run, and the formula needs the old pixels.
                const std::vector<Uint32> before = run;
                c.draw(run.data(), 256, source);
                for (Uint32 d = 0; d < 256; ++d) {
                    const Uint32 expected = c.expected(before[d], source);
                    // Some 50 million pixels are checked, so mismatches are counted and only the
                    // first five are printed.
                    if (run[d] != expected && wrong++ < 5) {
                        ADD_FAILURE() << "colour " << color << " alpha " << alpha << " target " << std::hex
                                      << before[d] << ": " << run[d] << " instead of " << expected;
                    }
                }
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

// Runs of every short length at every offset: the pair loop, its repeated pairs and its odd
// pixel, and nothing written outside the run.
TEST(SoftwareBlendPortable, RunsOfOddAndEvenLengthsTouchOnlyTheirPixels) {
    Random random{4242u};
    for (const Case& c : PORTABLE_CASES) {
        // The furthest run starts at 2 and has 13 pixels, ending before pixel 15. At least one
        // pixel after each run is thus left to show a write too far.
        for (int offset = 0; offset < 3; ++offset) {
            for (int count = 0; count <= 13; ++count) {
                // Random pixels, or two colours in stretches, as flat backgrounds repeat.
                std::vector<Uint32> pixels(16);
                const Uint32 palette[2] = {random.Next(), random.Next()};
                const bool flat = random.Next() % 2 == 0;
                for (Uint32& pixel : pixels) {
                    // The comparison serves as the index: one pixel in five takes the second
                    // colour, which leaves stretches of the first for the code that reuses a
                    // repeated pair.
                    pixel = flat ? palette[random.Next() % 5 == 0] : random.Next();
                }
                const std::vector<Uint32> before = pixels;
                const SDL_Color color = random.Color();
                c.draw(pixels.data() + offset, count, color);
                for (int i = 0; i < 16; ++i) {
                    const bool inside = i >= offset && i < offset + count;
                    // Pixels outside the run must keep their old value, top byte included.
                    const Uint32 expected = inside ? c.expected(before[i], color) : before[i];
                    EXPECT_EQ(pixels[i], expected)
                        << c.name << ", offset " << offset << " count " << count << " pixel " << i;
                }
            }
        }
    }
}

// The game's own scene, drawn with the direct blends and by SDL alone: the same image.
class SoftwareBlendSceneTest : public fivefold_test::EngineTest {};

// Translucent, rounded, circular, rotated, partly filled and text shapes overlap in one picture,
// so direct drawing and whatever is left to SDL have to blend over each other's results.
TEST_F(SoftwareBlendSceneTest, ASceneOfEveryShapeDrawsTheSamePixelsAsSdlAlone) {
    GameObject& canvas = ui_test::MakeCanvas("Canvas");
    ui_test::MakeImage(canvas, "Back", {0, 0}, {1300, 2100}, Color::FromHex(0x203040));
    ui_test::MakeImage(canvas, "Veil", {-100, 200}, {900, 700}, Color::FromHex(0xFFFFFF).WithAlpha(0.3f));
    ui_test::MakeImage(canvas, "Glow", {50, -300}, {611, 611}, Color::FromHex(0xFFE070).WithAlpha(0.45f),
                       Image::Shape::Circle);
    Image& button = ui_test::MakeImage(canvas, "Button", {0, 600}, {700, 220}, Color::FromHex(0x6AAA64),
                                       Image::Shape::RoundedRectangle);
    button.cornerRadius = 60;
    for (int i = 0; i < 8; ++i) {
        Image& ray = ui_test::MakeImage(canvas, "Ray" + std::to_string(i), {0, -300}, {90, 1500},
                                        Color::FromHex(0xFFFFFF).WithAlpha(0.2f));
        // Rotations run from 7 in steps of 22.5 up to 164.5. The added 7 keeps the first ray from
        // being a plain upright rectangle.
        ray.gameObject().Rect().rotationZ = 22.5f * static_cast<float>(i) + 7;
    }
    Image& partly = ui_test::MakeImage(canvas, "Bar", {0, -800}, {800, 80}, Color::FromHex(0xC9B458),
                                       Image::Shape::RoundedRectangle);
    // Cuts the bar off partway, so its rounded outline is drawn incomplete.
    partly.fillAmount = 0.37f;
    Text& label = ui_test::MakeBox(canvas, "Label", {0, 300}, {900, 200}).AddComponent<Text>();
    label.text = "LEVEL 12";
    label.fontSize = 110;
    label.color = Color::FromHex(0xFFFFFF).WithAlpha(0.8f);

    OffscreenTarget directTarget(540, 960);
    OffscreenTarget sdlTarget(540, 960);
    UiRenderer direct(directTarget, ui_test::AssetsDir());
    UiRenderer sdl(sdlTarget, ui_test::AssetsDir());
    // Has to come before Draw, so that the whole reference picture is SDL's own.
    sdl.UseSdlOnly();
    // If direct drawing were off, both pictures would come from SDL and the comparison would prove
    // nothing.
    ASSERT_TRUE(direct.DrawsDirectly());
    // One list feeds both renderers, so a difference can only come from the drawing and not from
    // the scene.
    const DrawList list = DrawList::Build();
    direct.Draw(list, 540, 960);
    sdl.Draw(list, 540, 960);
    // Both queues are emptied before the surfaces are read, as drawing may still be waiting in
    // them.
    SDL_RenderFlush(directTarget.Renderer());
    SDL_RenderFlush(sdlTarget.Renderer());
    EXPECT_EQ(Bytes(directTarget.Surface()), Bytes(sdlTarget.Surface()));
}

} // namespace
