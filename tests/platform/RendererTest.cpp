/*
 * Draws small UI scenes off screen and checks the resulting pixels, then checks the pieces
 * underneath: mask coverage, text textures, letterboxing, rectangle walking and canvas scaling.
 * The drawing tests put objects on a canvas, turn them into a DrawList, hand that to a UiRenderer
 * and read single pixels back. The list is built afresh from the components, so a test can change
 * one and draw again. Caches live as long as their renderer, which the cache tests rely on.
 */
#include <SDL2/SDL_image.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "UiSceneHelpers.h"
#include "platform/render/DrawList.h"
#include "platform/render/MaskCache.h"
#include "platform/render/OffscreenTarget.h"
#include "platform/render/TextCache.h"
#include "platform/render/UiRenderer.h"
#include "platform/scene/Letterbox.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/ParticleSystem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiWalk.h"
#include "support/EngineTest.h"

using namespace engine;
using namespace ui_test;

namespace {
// A tenth of the reference canvas: one pixel is ten canvas units, y down.
constexpr int W = 108;
constexpr int H = 192;

const Color RED = Color::FromHex(0xFF0000);
const Color GREEN = Color::FromHex(0x00FF00);
const Color BLUE = Color::FromHex(0x0000FF);
const Color WHITE = Color::FromHex(0xFFFFFF);
const Color BLACK = Color::FromHex(0x000000);

::testing::AssertionResult Near(Color p_actual, Color p_expected, float p_tolerance = 2.5f / 255) {
    // The largest channel difference decides, and alpha is left out. The default tolerance of 2.5
    // / 255 lets two steps of an 8-bit channel pass and refuses three.
    const float d = std::max({std::fabs(p_actual.r - p_expected.r), std::fabs(p_actual.g - p_expected.g),
                              std::fabs(p_actual.b - p_expected.b)});
    if (d <= p_tolerance) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << p_actual.Hex() << " is not " << p_expected.Hex();
}

// Gives a test an empty canvas and a renderer of W by H pixels, with At to probe the picture in
// canvas units. A test that needs another output size makes its own target and renderer and leaves
// these unused.
class RendererTest : public fivefold_test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        canvas = &MakeCanvas("Canvas");
    }

    // The pixel of a canvas point (x right, y up, 1080x1920).
    Color At(float p_canvasX, float p_canvasY) const {
        // y is flipped because canvas y runs up and pixel rows run down: the point (540, 1560)
        // becomes column 54 and row (1920 - 1560) / 10 = 36.
        return target.Pixel(static_cast<int>(p_canvasX / 10), static_cast<int>((1920 - p_canvasY) / 10));
    }
    void Draw() { renderer.Draw(DrawList::Build(), W, H); }

    OffscreenTarget target{W, H};
    // Declared after the target it draws to: members are built in this order and destroyed in
    // reverse, so the renderer is gone before its target.
    UiRenderer renderer{target, AssetsDir()};
    GameObject* canvas = nullptr;
};
} // namespace

// Only an opaque, upright rectangle over the whole output hides what came before it.
TEST_F(RendererTest, AnOpaqueFullScreenBackgroundHidesEarlierItemsAndNothingElseDoes) {
    MakeImage(*canvas, "Early", {0, 0}, {400, 400}, RED);
    // At 1200 by 2000 the cover reaches past the 1080 by 1920 canvas on all four sides, so it
    // fills the output whatever the rounding at the edges.
    Image& cover = MakeImage(*canvas, "Cover", {0, 0}, {1200, 2000}, BLUE);
    MakeImage(*canvas, "Late", {0, 600}, {200, 200}, GREEN);
    Draw();
    EXPECT_TRUE(Near(At(540, 960), BLUE)) << "the earlier square is covered";
    EXPECT_TRUE(Near(At(540, 1560), GREEN)) << "what follows is drawn";

    // At half alpha the cover no longer hides anything. The red square spans y 760..1160, so blue
    // mixes with red at 960 and with black at 1300, and the two points must differ.
    cover.color = BLUE.WithAlpha(0.5f);
    Draw();
    EXPECT_FALSE(Near(At(540, 960), At(540, 1300))) << "a translucent cover shows the square through";
    cover.color = BLUE;
    // A width of 1000 leaves x 0..40 bare at the left. The probe at x 5 falls there, where the
    // draws before this one left blue.
    cover.rectTransform().sizeDelta = {1000, 2000}; // short of the sides
    Draw();
    EXPECT_TRUE(Near(At(5, 960), BLACK)) << "the bars are cleared";
}

TEST_F(RendererTest, RoundedRectangleFillsItsCentreAndLeavesCornersOut) {
    Image& image = MakeImage(*canvas, "Button", {0, 0}, {600, 400}, GREEN, Image::Shape::RoundedRectangle);
    image.cornerRadius = 150;
    Draw();
    // The box spans x 240..840, y 760..1160.
    EXPECT_TRUE(Near(At(540, 960), GREEN));
    EXPECT_TRUE(Near(At(540, 775), GREEN)) << "straight bottom edge";
    // The corner's arc is centred on (390, 910) with radius 150. The probe lies 135 away on both
    // axes, about 191 in a straight line, so it is outside the shape though inside its box.
    EXPECT_TRUE(Near(At(255, 775), BLACK)) << "rounded corner";
    EXPECT_TRUE(Near(At(220, 960), BLACK)) << "outside";
}

TEST_F(RendererTest, CircleIsInscribedInItsRectangle) {
    MakeImage(*canvas, "Dot", {0, 0}, {500, 500}, BLUE, Image::Shape::Circle);
    Draw();
    EXPECT_TRUE(Near(At(540, 960), BLUE));
    EXPECT_TRUE(Near(At(540, 1190), BLUE)) << "near the top of the circle";
    // The radius is 250. This point is 230 away on both axes, about 325 in all, while the one
    // above is 230 straight up and still inside.
    EXPECT_TRUE(Near(At(310, 730), BLACK)) << "corner of the bounding box";
}

TEST_F(RendererTest, EdgesOfCurvesAreBlendedNotStepped) {
    MakeImage(*canvas, "Dot", {0, 0}, {1000, 1000}, WHITE, Image::Shape::Circle);
    Draw();
    // A hard edge would leave only black and white; a smooth one has a ring of greys.
    int between = 0;
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            const float v = target.Pixel(x, y).r;
            // White on black makes the three channels alike, so red alone tells a grey.
            between += v > 0.1f && v < 0.9f ? 1 : 0;
        }
    }
    EXPECT_GT(between, 100); // the circumference is about 314 pixels
}

TEST_F(RendererTest, LabelDrawsPixelsInItsColourInsideItsRectangleOnly) {
    GameObject& box = MakeBox(*canvas, "Title", {0, 0}, {1000, 300});
    Text& text = box.AddComponent<Text>();
    text.text = "HELLO";
    text.fontSize = 200;
    text.color = RED;
    Draw();
    int red = 0;
    int outside = 0;
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            const Color c = target.Pixel(x, y);
            // The box is centred on (540, 960) and spans x 40..1040 and y 810..1110, which is
            // columns 4..103 and rows 81..110.
            const bool inRect = x >= 4 && x < 104 && y >= 81 && y < 111;
            // Inside the box only clearly red pixels count, so faint glyph edges are passed over.
            // Outside it, anything that differs from black is a stray.
            if (c.r > 0.5f && c.g < 0.2f && inRect) {
                ++red;
            }
            if (!inRect && !Near(c, BLACK)) {
                ++outside;
            }
        }
    }
    EXPECT_GT(red, 100);
    EXPECT_EQ(outside, 0);
}

TEST_F(RendererTest, BestFitShrinksALabelToItsWidth) {
    GameObject& box = MakeBox(*canvas, "Narrow", {0, 0}, {300, 300});
    Text& text = box.AddComponent<Text>();
    text.text = "A LONG LABEL THAT DOES NOT FIT";
    text.fontSize = 200;
    Draw();
    // The box spans pixels 39..69 across; nothing is drawn beside it.
    for (int x : {30, 36, 72, 78}) {
        for (int y = 80; y < 112; ++y) {
            // ASSERT stops at the first lit pixel, so a label that spills out gives one message
            // instead of dozens.
            ASSERT_TRUE(Near(target.Pixel(x, y), BLACK)) << x << "," << y;
        }
    }
}

// Alpha multiplies down the tree: Half sits in one group at 0.5 and Quarter in two, 0.5 x 0.5 =
// 0.25. White over black then reads directly as those greys.
TEST_F(RendererTest, FadeGroupsMultiplyIntoTheColour) {
    GameObject& outer = MakeBox(*canvas, "Outer", {0, 0}, {1080, 1920});
    outer.AddComponent<CanvasGroup>().alpha = 0.5f;
    GameObject& inner = MakeBox(outer, "Inner", {0, 0}, {1080, 1920});
    MakeImage(outer, "Half", {-270, 0}, {400, 400}, WHITE);
    inner.AddComponent<CanvasGroup>().alpha = 0.5f;
    MakeImage(inner, "Quarter", {270, 0}, {400, 400}, WHITE);
    Draw();
    EXPECT_TRUE(Near(At(270, 960), Color{0.5f, 0.5f, 0.5f, 1}, 3.0f / 255));
    EXPECT_TRUE(Near(At(810, 960), Color{0.25f, 0.25f, 0.25f, 1}, 3.0f / 255));
}

TEST_F(RendererTest, LaterSiblingsAndHigherCanvasesDrawOnTop) {
    // Red spans x 240..640 under green 440..840; the pop-up's blue covers 340..440.
    GameObject& top = MakeCanvas("Popup", 5);
    MakeImage(top, "Cover", {-150, 0}, {100, 100}, BLUE);
    MakeImage(*canvas, "Below", {-100, 0}, {400, 400}, RED);
    MakeImage(*canvas, "Above", {100, 0}, {400, 400}, GREEN);
    Draw();
    EXPECT_TRUE(Near(At(290, 960), RED));
    EXPECT_TRUE(Near(At(600, 960), GREEN)) << "the later sibling is on top";
    EXPECT_TRUE(Near(At(390, 960), BLUE)) << "a higher sort order draws on top, whatever the tree order";

    // Going from 5 to -5 moves the whole pop-up under the first canvas. At x 390 red then covers
    // blue, while green begins at 440 and is not affected.
    top.GetComponent<Canvas>()->sortOrder = -5;
    Draw();
    EXPECT_TRUE(Near(At(390, 960), RED)) << "a lower sort order goes under";
    EXPECT_TRUE(Near(At(450, 960), GREEN));
}

TEST_F(RendererTest, HiddenThingsDrawNothing) {
    MakeImage(*canvas, "Inactive", {0, 600}, {200, 200}, RED).gameObject().SetActive(false);
    MakeImage(*canvas, "Disabled", {0, 0}, {200, 200}, RED).enabled = false;
    MakeImage(*canvas, "Clear", {0, -600}, {200, 200}, RED.WithAlpha(0));
    // The image on this canvas stays active and enabled itself; switching off the canvas above it
    // must be enough.
    GameObject& off = MakeCanvas("OffCanvas");
    off.GetComponent<Canvas>()->enabled = false;
    MakeImage(off, "OnDisabledCanvas", {300, 0}, {200, 200}, RED);
    // The list itself has to be empty, not just the picture: hidden and fully transparent things
    // are dropped while building, before the renderer sees them.
    EXPECT_TRUE(DrawList::Build().Empty());
    Draw();
    for (float y : {1560.0f, 960.0f, 360.0f}) {
        EXPECT_TRUE(Near(At(540, y), BLACK));
    }
    EXPECT_TRUE(Near(At(840, 960), BLACK));
}

TEST_F(RendererTest, ScaleRotationAndFillAreApplied) {
    GameObject& parent = MakeBox(*canvas, "Parent", {0, 400}, {400, 400});
    parent.Rect().localScale = {0.5f, 0.5f, 1};
    MakeImage(parent, "Scaled", {0, 0}, {400, 400}, RED);
    Image& bar = MakeImage(*canvas, "Bar", {0, -400}, {800, 100}, GREEN);
    bar.fillAmount = 0.5f;
    // Turned by 90 degrees about its centre, the 600 by 60 strip spans x 510..570 and y 660..1260.
    // The probe at (540, 1200) is lit only after turning, and the one at (800, 960) would be lit
    // only before.
    Image& turned = MakeImage(*canvas, "Turned", {0, 0}, {600, 60}, BLUE);
    turned.rectTransform().rotationZ = 90;
    Draw();
    // Scaled about its pivot: 200 units wide around (540, 1360).
    EXPECT_TRUE(Near(At(540, 1360), RED));
    EXPECT_TRUE(Near(At(660, 1360), BLACK));
    // The bar fills from the left: x 140..540.
    EXPECT_TRUE(Near(At(300, 560), GREEN));
    EXPECT_TRUE(Near(At(800, 560), BLACK));
    // Turned upright: tall and thin.
    EXPECT_TRUE(Near(At(540, 1200), BLUE));
    EXPECT_TRUE(Near(At(800, 960), BLACK));
}

TEST_F(RendererTest, PartlyFilledAndTurnedCurvesAreDrawnAsTriangles) {
    Image& bar = MakeImage(*canvas, "Bar", {0, 400}, {800, 200}, GREEN, Image::Shape::RoundedRectangle);
    bar.cornerRadius = 100;
    bar.fillAmount = 0.25f; // x 140..340
    Image& dot = MakeImage(*canvas, "Dot", {0, -400}, {600, 200}, BLUE, Image::Shape::Circle);
    dot.rectTransform().rotationZ = 90; // an upright ellipse, 200 wide and 600 tall
    Draw();
    EXPECT_TRUE(Near(At(300, 1360), GREEN));
    EXPECT_TRUE(Near(At(400, 1360), BLACK)) << "beyond the fill";
    // The left end is an arc around (240, 1360) with radius 100. The probe is 90 away on both
    // axes, about 127 in all, so it stays dark although it lies within the filled quarter.
    EXPECT_TRUE(Near(At(150, 1450), BLACK)) << "the rounded end";
    EXPECT_TRUE(Near(At(540, 560 + 250), BLUE));
    // Before turning, the ellipse reached x 840 and took in this point; afterwards it ends at x
    // 640.
    EXPECT_TRUE(Near(At(540 + 250, 560), BLACK));
}

// Masks are computed one quadrant at a time and mirrored: that needs the coverage of mirrored
// pixels to be equal to the bit, for odd and even sizes alike.
TEST(MaskCacheTest, CoverageIsExactlySymmetricAboutBothAxes) {
    // The sizes mix even and odd in both directions. A width of 1 is the extreme case, where a
    // pixel is its own mirror image across x.
    for (const auto& [w, h] : {std::pair{20, 20}, std::pair{21, 13}, std::pair{1, 7}, std::pair{257, 100}}) {
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const float coverage = MaskCache::Coverage(x, y, w, h);
                // ASSERT_EQ compares the floats exactly, with no tolerance. Column x mirrors to w
                // - 1 - x, so in a width of 20 column 0 pairs with 19 and there is no middle
                // column.
                ASSERT_EQ(coverage, MaskCache::Coverage(w - 1 - x, y, w, h))
                    << w << "x" << h << " " << x << "," << y;
                ASSERT_EQ(coverage, MaskCache::Coverage(x, h - 1 - y, w, h))
                    << w << "x" << h << " " << x << "," << y;
            }
        }
    }
}

// The expected values follow the distance from the pixel's centre to the edge, positive inside,
// plus a half and held to 0..1. Being 0.08 inside gives 0.58, and half a pixel inside gives about
// 1.
TEST(MaskCacheTest, CoverageFallsFromInsideToOutsideOverAboutAPixel) {
    EXPECT_FLOAT_EQ(MaskCache::Coverage(10, 10, 20, 20), 1);
    EXPECT_FLOAT_EQ(MaskCache::Coverage(0, 0, 20, 20), 0) << "the box's corner";
    // Pixel 0 of the middle row: its centre lies half a pixel inside the edge.
    EXPECT_NEAR(MaskCache::Coverage(0, 10, 20, 20), 1.0f, 0.02f);
    EXPECT_NEAR(MaskCache::Coverage(19, 9, 20, 20), 1.0f, 0.02f);
    // Centre (2.5, 3.5) is 9.92 pixels from the middle: 0.08 inside the edge.
    EXPECT_NEAR(MaskCache::Coverage(2, 3, 20, 20), 0.58f, 0.02f);
    // The pixel's centre is 4.5 above the middle of an ellipse 5 high on that side, so half a
    // pixel inside. The distance must be in pixels: as a share of the radius it would be only 0.1.
    EXPECT_NEAR(MaskCache::Coverage(50, 0, 100, 10), 1.0f, 0.02f) << "an ellipse's flat side";
}

TEST_F(RendererTest, SpritesAreTintedAndKeepTheirShape) {
    // The process id keeps test runs that go on at the same time out of each other's folder.
    const auto dir =
        std::filesystem::temp_directory_path() / ("fivefold_sprites_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "sprites");
    // A white sprite twice as wide as it is tall.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 20, 10, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, 255, 255, 255, 255));
    ASSERT_EQ(IMG_SavePNG(surface, (dir / "sprites" / "bar.png").c_str()), 0);
    SDL_FreeSurface(surface);

    // A second renderer on the fixture's target, with the folder just written as its assets. At
    // still reads the result because the target is shared.
    UiRenderer withSprites(target.Renderer(), dir);
    Image& image = MakeImage(*canvas, "Sprite", {0, 0}, {800, 800}, GREEN, Image::Shape::Sprite);
    image.sprite = "bar";
    MakeImage(*canvas, "Missing", {0, 700}, {200, 200}, RED, Image::Shape::Sprite).sprite = "nothing";
    withSprites.Draw(DrawList::Build(), W, H);
    EXPECT_TRUE(Near(At(540, 960), GREEN));
    // The box is 800 square and reaches up to y 1360, but a 20 by 10 picture fitted to its width
    // covers only y 760..1160. A stretched sprite would light this point.
    EXPECT_TRUE(Near(At(540, 1300), BLACK)) << "800 wide, so 400 tall";
    EXPECT_TRUE(Near(At(540, 1660), BLACK)) << "a missing sprite draws nothing";
    std::filesystem::remove_all(dir);
}

TEST_F(RendererTest, CanvasIsLetterboxedIntoAWideOutput) {
    MakeImage(*canvas, "Fill", {0, 0}, {1080, 1920}, WHITE);
    // The height decides the scale, 192 / 1920 = 0.1, so the bars are (216 - 108) / 2 = 54 pixels
    // wide. The picture takes columns 54..161, and the probes at 50 and 170 fall just outside it.
    OffscreenTarget wide(216, 192);
    UiRenderer wideRenderer(wide.Renderer(), AssetsDir());
    wideRenderer.Draw(DrawList::Build(), 216, 192);
    // The canvas is 108 pixels wide in the middle; bars on both sides.
    EXPECT_TRUE(Near(wide.Pixel(108, 96), WHITE));
    EXPECT_TRUE(Near(wide.Pixel(50, 96), BLACK));
    EXPECT_TRUE(Near(wide.Pixel(170, 96), BLACK));
}

TEST_F(RendererTest, ChangesShowInTheHashAndNothingElseDoes) {
    Image& image = MakeImage(*canvas, "Box", {0, 0}, {200, 200}, RED);
    Text& text = MakeBox(*canvas, "Label", {0, 300}, {400, 100}).AddComponent<Text>();
    text.text = "1";
    const std::uint64_t first = DrawList::Build().Hash();
    // Frames that pass without a change must leave the hash alone, or an idle screen would look
    // changed.
    Frames(3);
    EXPECT_EQ(DrawList::Build().Hash(), first);

    image.color = GREEN;
    const std::uint64_t recoloured = DrawList::Build().Hash();
    EXPECT_NE(recoloured, first);
    text.text = "2";
    const std::uint64_t relabelled = DrawList::Build().Hash();
    EXPECT_NE(relabelled, recoloured);
    // The comparison is with the hash just before, so this change has to show by itself. One unit
    // is a tenth of a pixel at this output size and still counts: the hash is taken from the list,
    // not from pixels.
    image.rectTransform().anchoredPosition.x += 1;
    EXPECT_NE(DrawList::Build().Hash(), relabelled);
}

TEST_F(RendererTest, LabelTexturesAreReusedAndEvictedWhenUnused) {
    Text& text = MakeBox(*canvas, "Label", {0, 0}, {800, 200}).AddComponent<Text>();
    text.text = "SAME";
    Draw();
    const std::size_t cached = renderer.Texts().Count();
    EXPECT_GE(cached, 1u);
    for (int i = 0; i < 5; ++i) {
        Draw();
    }
    EXPECT_EQ(renderer.Texts().Count(), cached);

    text.text = "OTHER";
    // The old text's texture may stay until it has gone unused for EVICT_AFTER_DRAWS draws. The 40
    // extra draws keep the test from depending on the exact draw in which it goes.
    for (std::uint64_t i = 0; i < TextCache::EVICT_AFTER_DRAWS + 40; ++i) {
        Draw();
    }
    EXPECT_EQ(renderer.Texts().Count(), cached) << "the old text went, the new one stayed";
}

// A rolling counter makes a new label texture every frame and a growing dot a new mask: the
// old ones go once the caches pass their budgets, never what the frame still draws.
TEST_F(RendererTest, ChangingLabelsAndShapesStayWithinTheCacheBudgets) {
    Text& text = MakeBox(*canvas, "Counter", {0, 0}, {1000, 400}).AddComponent<Text>();
    text.fontSize = 300;
    Image& dot = MakeImage(*canvas, "Dot", {0, 500}, {200, 200}, BLUE, Image::Shape::Circle);
    for (int i = 0; i < 400; ++i) {
        // The numbers run from 100000 to 102793, so the label keeps six digits and its text
        // differs on each pass. The dot grows alongside from 200 to 998 units.
        text.text = std::to_string(100000 + i * 7);
        dot.rectTransform().sizeDelta = {200.0f + 2.0f * static_cast<float>(i),
                                         200.0f + 2.0f * static_cast<float>(i)};
        Draw();
        // Checked after each draw, because an excess that was cleared again would not show at the
        // end.
        ASSERT_LE(renderer.Texts().Bytes(), TextCache::BYTE_BUDGET) << i;
        ASSERT_LE(renderer.Masks().Bytes(), MaskCache::BYTE_BUDGET) << i;
    }
    EXPECT_GE(renderer.Texts().Count(), 1u);
    EXPECT_GE(renderer.Masks().Count(), 1u);
    EXPECT_TRUE(Near(At(540, 1460), BLUE)) << "the dot of the last frame is drawn";
}

// A renderer's first draw fits and rasterises its labels on a helper thread while it draws
// the shapes between them; every later draw does it in place. Both must give the same bytes:
// best fit shrinking over several sizes, a label repeated at one size and at two, lines
// aligned three ways, a scaled label, one too small to draw and an empty one, with shapes
// drawn under and over them.
TEST_F(RendererTest, AFirstDrawPlacesItsLabelsAsLaterDrawsDo) {
    const struct {
        const char* text;
        Vec2 position;
        Vec2 size;
        float fontSize;
        TextAlignment alignment;
        float scale;
    } labels[] = {
        {"HOW TO PLAY", {0, 800}, {900, 120}, 72, TextAlignment::MiddleCenter, 1},
        {"Find the hidden word in six tries", {0, 650}, {700, 90}, 46, TextAlignment::MiddleLeft, 1},
        {"H", {-300, 450}, {120, 120}, 86, TextAlignment::MiddleCenter, 1},
        {"H", {-150, 450}, {120, 120}, 86, TextAlignment::MiddleCenter, 1},
        {"H", {0, 450}, {120, 120}, 62, TextAlignment::MiddleCenter, 1},
        {"two lines\nof it", {-250, 200}, {400, 200}, 40, TextAlignment::UpperLeft, 1},
        {"two lines\nof it", {250, 200}, {400, 200}, 40, TextAlignment::LowerRight, 1},
        {"two lines\nof it", {0, -50}, {400, 200}, 40, TextAlignment::MiddleCenter, 1},
        {"POP", {0, -300}, {500, 160}, 60, TextAlignment::MiddleCenter, 1.3f},
        {"too small", {0, -450}, {500, 100}, 0.5f, TextAlignment::MiddleCenter, 1},
        {"", {0, -550}, {500, 100}, 40, TextAlignment::MiddleCenter, 1},
        {"GOT IT", {0, -700}, {360, 110}, 58, TextAlignment::MiddleCenter, 1},
    };
    MakeImage(*canvas, "Backdrop", {0, 0}, {1000, 1800}, BLUE);
    for (const auto& label : labels) {
        // Circle, label and strip are added in turn, so a label drawn too early or too late
        // relative to the shapes can change the bytes just as a misplaced one does.
        MakeImage(*canvas, std::string("Under ") + label.text, label.position, label.size, GREEN,
                  Image::Shape::Circle);
        GameObject& box = MakeBox(*canvas, label.text, label.position, label.size);
        box.Rect().localScale = {label.scale, label.scale, 1};
        Text& text = box.AddComponent<Text>();
        text.text = label.text;
        text.fontSize = label.fontSize;
        text.alignment = label.alignment;
        // Translucent text lets the shape beneath show through, so what was drawn under the glyphs
        // is compared too.
        text.color = Color{1, 1, 1, 0.8f};
        MakeImage(*canvas, std::string("Over ") + label.text, label.position + Vec2{0, 30}, {80, 20}, RED);
    }
    // Both renderers get this same list, so a difference in the pictures comes from the drawing
    // and not from the scene.
    const DrawList list = DrawList::Build();
    // Copies whole rows by pitch, so two pictures can be compared byte for byte without a
    // tolerance.
    const auto bytes = [](const OffscreenTarget& p_target) {
        const SDL_Surface* surface = p_target.Surface();
        const auto* pixels = static_cast<const unsigned char*>(surface->pixels);
        return std::vector<unsigned char>(pixels, pixels + surface->pitch * surface->h);
    };
    // Half the reference canvas in both directions. The label of font size 0.5 comes to a quarter
    // of a pixel here, which makes it the one too small to draw.
    OffscreenTarget first(540, 960);
    UiRenderer fresh(first, AssetsDir());
    fresh.Draw(list, 540, 960);

    // A label already cached: the next draw fits and rasterises the others in place.
    OffscreenTarget later(540, 960);
    UiRenderer warm(later, AssetsDir());
    DrawList one;
    // Spends this renderer's first draw on a list with a single label. The search cannot come back
    // empty-handed, since the scene above is full of labels, so its result can be dereferenced.
    one.Items().push_back(*std::find_if(list.Items().begin(), list.Items().end(), [](const DrawItem& p_item) {
        return p_item.kind == DrawItem::Kind::Label;
    }));
    warm.Draw(one, 540, 960);
    // One cached label shows that the full list will meet a cache that is no longer empty and not
    // yet complete.
    ASSERT_EQ(warm.Texts().Count(), 1u);
    warm.Draw(list, 540, 960);

    EXPECT_TRUE(bytes(first) == bytes(later));
    // Equal pictures could still hide spare or oversized textures, so the contents of the two
    // caches are compared as well.
    EXPECT_EQ(fresh.Texts().Count(), warm.Texts().Count());
    EXPECT_EQ(fresh.Texts().Bytes(), warm.Texts().Bytes());
    // What the first draw rasterised is kept: drawing again makes no texture.
    const std::size_t textures = fresh.Texts().Count();
    fresh.Draw(list, 540, 960);
    EXPECT_EQ(fresh.Texts().Count(), textures);
    // The target now holds the second picture of the renderer that began with the helper thread,
    // so this covers its later draws too.
    EXPECT_TRUE(bytes(first) == bytes(later));
}

// A label that grows opens no face per size: a few faces are set to the sizes asked for,
// and a face moved to another size draws exactly the pixels of one opened at that size.
TEST(TextCacheTest, AFaceSetToANewSizeDrawsLikeAFreshOne) {
    OffscreenTarget target(400, 200);
    const std::filesystem::path font = AssetsDir() / UiRenderer::FONT_FILE;
    TextCache reused(target.Renderer(), font);
    // Thirty sizes, each with a text of its own, make the cache set its faces again and again
    // before the comparison. The limit is checked on the way, as going over it for a moment would
    // count too.
    for (int size = 10; size < 40; ++size) {
        ASSERT_NE(reused.Get("Warm up " + std::to_string(size), size, TextCache::LineAlign::Left).texture,
                  nullptr);
        ASSERT_LE(reused.FaceCount(), TextCache::MAX_FACES);
    }
    // Draws one texture at a fixed place on black and returns the target's bytes. The clear is
    // needed because glyphs are blended: the picture from the previous call would otherwise remain
    // around and between them.
    const auto pixels = [&target](const TextCache::Texture& p_texture) {
        SDL_SetRenderDrawColor(target.Renderer(), 0, 0, 0, 255);
        SDL_RenderClear(target.Renderer());
        const SDL_Rect place{3, 5, p_texture.width, p_texture.height};
        SDL_RenderCopy(target.Renderer(), p_texture.texture, nullptr, &place);
        const SDL_Surface* surface = target.Surface();
        const auto* bytes = static_cast<const unsigned char*>(surface->pixels);
        return std::vector<unsigned char>(bytes, bytes + surface->pitch * surface->h);
    };
    // Sizes 12, 23 and 31 lie within the 10..39 used for warming up and 57 lies beyond. None of
    // these texts was asked for before, so the used cache cannot answer with an old texture.
    const struct {
        std::string text;
        int size;
        TextCache::LineAlign align;
    } cases[] = {{"Fivefold Aq", 23, TextCache::LineAlign::Left},
                 {"CRANE", 57, TextCache::LineAlign::Left},
                 {"two\nlines here", 31, TextCache::LineAlign::Center},
                 {"+25", 12, TextCache::LineAlign::Right}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // A new cache for each case has never held a face of another size, which makes its picture
        // the reference.
        TextCache fresh(target.Renderer(), font);
        const TextCache::Texture a = reused.Get(c.text, c.size, c.align);
        const TextCache::Texture b = fresh.Get(c.text, c.size, c.align);
        ASSERT_NE(a.texture, nullptr);
        ASSERT_NE(b.texture, nullptr);
        EXPECT_EQ(a.width, b.width);
        EXPECT_EQ(a.height, b.height);
        EXPECT_TRUE(pixels(a) == pixels(b));
        int wa = 0, ha = 0, wb = 0, hb = 0;
        ASSERT_TRUE(reused.Measure(c.text, c.size, wa, ha));
        ASSERT_TRUE(fresh.Measure(c.text, c.size, wb, hb));
        EXPECT_EQ(std::make_pair(wa, ha), std::make_pair(wb, hb));
    }
    EXPECT_LE(reused.FaceCount(), TextCache::MAX_FACES);
}

// The font stack is built with the game (third_party): it must lay out and rasterise labels
// byte for byte as Debian's shared FreeType, HarfBuzz and SDL_ttf do. The hashes were taken
// with those libraries; SDL_ttf without HarfBuzz kerns and rounds differently and fails here.
TEST(TextCacheTest, LabelsRasteriseAsTheSystemTextLibrariesDo) {
    std::ifstream in(AssetsDir() / UiRenderer::FONT_FILE, std::ios::binary);
    // SDL_RWFromConstMem only wraps these bytes, so the vector has to outlive the faces opened
    // from it. The extra parentheses keep the line from being parsed as a function declaration.
    const std::vector<char> font((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(font.empty());
    // SDL_ttf is called directly, without TextCache, so a different hash points to the text
    // libraries and not to the engine's caching or layout.
    ASSERT_EQ(TTF_Init(), 0);
    const struct {
        const char* text;
        int size;
        int width;
        int height;
        std::uint64_t hash;
    } cases[] = {{"Fivefold Aq", 23, 147, 27, 0xbf8ae635aab75aaaull},
                 {"LEVEL 12 COMPLETED!", 44, 562, 52, 0x93b586e8b028424eull},
                 {"AVOID Tyre, WAVE", 31, 326, 37, 0x9dac6ca376afc2e0ull},
                 {"Coins: 1,234", 17, 119, 20, 0x9d5c26e1d0aac061ull},
                 {"verb: pass time in a specific way", 19, 356, 23, 0xe94df4b9487eaff7ull},
                 {"+125", 40, 118, 47, 0x39e686a5ab13d62aull}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The argument 1 hands the stream over to the font: TTF_CloseFont frees it, and it must
        // not be closed here.
        TTF_Font* face =
            TTF_OpenFontRW(SDL_RWFromConstMem(font.data(), static_cast<int>(font.size())), 1, c.size);
        ASSERT_NE(face, nullptr) << TTF_GetError();
        SDL_Surface* surface = TTF_RenderUTF8_Blended(face, c.text, SDL_Color{255, 255, 255, 255});
        ASSERT_NE(surface, nullptr) << TTF_GetError();
        std::uint64_t hash = 1469598103934665603ull; // FNV-1a over each row's pixels
        for (int y = 0; y < surface->h; ++y) {
            const auto* row = static_cast<const unsigned char*>(surface->pixels) + y * surface->pitch;
            // A blended surface has four bytes per pixel. Rows may be padded up to the pitch, and
            // that padding is not part of the picture, so hashing stops at w * 4.
            for (int x = 0; x < surface->w * 4; ++x) {
                // FNV-1a mixes in the byte first and multiplies afterwards; the other order gives
                // different hashes. The product is meant to wrap modulo 2^64, as unsigned
                // arithmetic does.
                hash = (hash ^ row[x]) * 1099511628211ull;
            }
        }
        EXPECT_EQ(std::make_pair(surface->w, surface->h), std::make_pair(c.width, c.height));
        EXPECT_EQ(hash, c.hash);
        SDL_FreeSurface(surface);
        TTF_CloseFont(face);
    }
    // Pairs with the TTF_Init above. SDL_ttf counts these calls, so a text cache that is still
    // alive elsewhere keeps the library running.
    TTF_Quit();

    // None of the shared text libraries, nor what they pull in, is loaded beside them.
    std::ifstream maps("/proc/self/maps");
    ASSERT_TRUE(maps);
    std::set<std::string> mapped;
    // Linux lists the files mapped into the process here, with their paths. One library usually
    // takes several lines, one for each mapped part, so a set keeps the failure message to one
    // entry per name.
    for (std::string line; std::getline(maps, line);) {
        for (const char* library :
             {"libSDL2_ttf", "libfreetype", "libharfbuzz", "libgraphite2", "libglib-2.0"}) {
            if (line.find(library) != std::string::npos) {
                mapped.insert(library);
            }
        }
    }
    EXPECT_TRUE(mapped.empty()) << ::testing::PrintToString(mapped);
}

TEST(LetterboxTest, MapsWindowPointsToCanvasPoints) {
    // The smaller ratio wins: 1080 / 1080 = 1 against 960 / 1920 = 0.5. The picture is then 540
    // wide, which leaves (1080 - 540) / 2 = 270 on each side.
    const Letterbox box = Letterbox::Fit(1080, 960, {1080, 1920}); // half height: bars left and right
    EXPECT_FLOAT_EQ(box.scale, 0.5f);
    EXPECT_FLOAT_EQ(box.offsetX, 270);
    EXPECT_FLOAT_EQ(box.offsetY, 0);
    const Vec2 topLeft = box.ToCanvas({270, 0});
    EXPECT_FLOAT_EQ(topLeft.x, 0);
    EXPECT_FLOAT_EQ(topLeft.y, 1920);
    const Vec2 back = box.ToPixels(box.ToCanvas({400, 300}));
    EXPECT_FLOAT_EQ(back.x, 400);
    EXPECT_FLOAT_EQ(back.y, 300);
    // A high-DPI window: points are half the pixels.
    const Vec2 centre = box.WindowToCanvas({270, 240}, {540, 480}, {1080, 960});
    // The window point doubles to pixel (540, 480). Less the bar of 270 and divided by 0.5 that is
    // x 540, and y is 1920 - 480 / 0.5 = 960.
    EXPECT_FLOAT_EQ(centre.x, 540);
    EXPECT_FLOAT_EQ(centre.y, 960);
    // Points on a bar are not clamped to the canvas: x comes out as (100 - 270) / 0.5 = -340.
    EXPECT_LT(box.ToCanvas({100, 100}).x, 0) << "a bar is off the canvas";
}

class UiWalkTest : public fivefold_test::EngineTest {};

TEST_F(UiWalkTest, AgreesWithCanvasRectAndSurvivesAZeroScale) {
    GameObject& canvas = MakeCanvas("Canvas");
    GameObject& panel = MakeBox(canvas, "Panel", {100, -50}, {600, 400});
    // Uneven scales on two levels, with anchors that stretch the child, let a mix-up in the order
    // of scaling and offsetting show as a different rectangle.
    panel.Rect().localScale = {0.8f, 1.2f, 1};
    GameObject& child = MakeBox(panel, "Child", {40, 30}, {100, 80});
    child.Rect().anchorMin = {0, 0};
    child.Rect().anchorMax = {1, 0.5f};
    child.Rect().localScale = {1.5f, 0.5f, 1};
    const Rect expected = child.Rect().CanvasRect();
    const Rect walked = UiWalk::NodeOf(child).rect;
    EXPECT_FLOAT_EQ(walked.x, expected.x);
    EXPECT_FLOAT_EQ(walked.y, expected.y);
    EXPECT_FLOAT_EQ(walked.width, expected.width);
    EXPECT_FLOAT_EQ(walked.height, expected.height);

    // A scale of zero cannot be divided by, and an attempt would give infinity or NaN, hence the
    // check for finite values. Setting the scale back must bring the width back as well.
    panel.Rect().localScale = {0, 0, 1};
    const Rect collapsed = child.Rect().CanvasRect();
    EXPECT_TRUE(std::isfinite(collapsed.x) && std::isfinite(collapsed.width));
    EXPECT_FLOAT_EQ(collapsed.width, 0);
    panel.Rect().localScale = {1, 1, 1};
    EXPECT_GT(child.Rect().CanvasRect().width, 0);
}

TEST_F(RendererTest, ParticlesDrawAsShapesInTheEmittersSpaceAndKeepTheLoopAwake) {
    GameObject& emitter = GameObject::Create("Emitter", canvas);
    emitter.Rect().Place({0.5f, 0.5f}, {0, 0}, {10, 10});
    // The two numbers in each pair are equal, which leaves nothing to chance: one red particle of
    // 200 by 200 stands still on the emitter and lives long enough for both draws.
    ParticleSettings settings;
    settings.bursts = {{0, 1}};
    settings.speed = {0, 0};
    settings.width = {200, 200};
    settings.height = {200, 200};
    settings.lifetime = {10, 10};
    settings.palette = {RED};
    auto& particles = emitter.AddComponent<ParticleSystem>(settings);
    particles.raycastTarget = false;
    Frames(1);
    particles.Play();
    Frames(2);
    ASSERT_EQ(particles.ParticleCount(), 1u);
    EXPECT_TRUE(ParticleSystem::AnyAlive());
    Draw();
    EXPECT_TRUE(Near(At(540, 960), RED));
    EXPECT_TRUE(Near(At(540, 1100), BLACK)) << "200 units wide around the pivot";
    // Twice the scale makes the particle 400 units tall, y 760..1160, so 1150 is lit where 1060
    // was the top before. No frame passes between the draws: the scale applies to a particle that
    // already exists.
    emitter.Rect().localScale = {2, 2, 1};
    Draw();
    EXPECT_TRUE(Near(At(540, 1150), RED)) << "particles scale with their emitter";
}

// The canvas stays 1080 wide and takes the output's proportions, with its height held to
// 1920..2640. An output of 450x975 gives 1080 x 975 / 450 = 2340, while 300x1000 would need 3600,
// is held to 2640 and gets bars for the rest.
TEST(CanvasScalerTest, CanvasGrowsWithTallOutputsUpTo22By9AndIsLetterboxedBeyond) {
    struct Case {
        int width, height;
        float canvasHeight;
        bool barsAtSides, barsAboveAndBelow;
    };
    const Case cases[] = {
        {540, 960, 1920, false, false},  // 16:9, the reference
        {450, 975, 2340, false, false},  // 19.5:9
        {450, 1050, 2520, false, false}, // 21:9
        {360, 880, 2640, false, false},  // 22:9, the tallest canvas
        {300, 1000, 2640, false, true},  // taller still: bars above and below
        {1000, 1000, 1920, true, false}, // wider than 16:9: bars at the sides
        {0, 0, 1920, false, false},      // no output yet: the reference
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        const Letterbox box = CanvasScaler::FollowOutput(c.width, c.height);
        EXPECT_EQ(RectTransform::s_rootRect.width, 1080);
        EXPECT_EQ(RectTransform::s_rootRect.height, c.canvasHeight);
        if (c.width > 0) {
            // An offset of up to half a pixel is taken for rounding, not for a bar.
            EXPECT_EQ(box.offsetX > 0.5f, c.barsAtSides) << box.offsetX;
            EXPECT_EQ(box.offsetY > 0.5f, c.barsAboveAndBelow) << box.offsetY;
            // Screen reports the picture between the bars, not the whole output: at 300x1000 the
            // height is 2640 x 300 / 1080, rounded to 733.
            EXPECT_EQ(Screen::width, std::lround(box.PixelWidth()));
            EXPECT_EQ(Screen::height, std::lround(box.PixelHeight()));
        }
    }
    // FollowOutput writes to statics that outlive the test, so they are put back for whatever runs
    // next.
    CanvasScaler::Reset();
    EXPECT_EQ(RectTransform::s_rootRect.height, 1920);
}

TEST_F(RendererTest, ATallCanvasFillsATallOutputAndItsBottomRowsStayAtTheBottom) {
    CanvasScaler::FollowOutput(45, 105); // 21:9, a canvas of 1080x2520: 24 units a pixel
    GameObject& fill = GameObject::Create("Fill", canvas);
    fill.Rect().Stretch();
    fill.AddComponent<Image>().color = WHITE;
    GameObject& bottom = GameObject::Create("Bottom", canvas);
    // Anchored to the bottom edge and centred 120 above it, this row covers y 0..240. At 24 units
    // a pixel that is ten pixels, rows 95..104, which makes row 94 the last white one.
    bottom.Rect().Place({0.5f, 0}, {0, 120}, {1080, 240});
    bottom.AddComponent<Image>().color = RED;
    OffscreenTarget tall(45, 105);
    UiRenderer tallRenderer(tall.Renderer(), AssetsDir());
    tallRenderer.Draw(DrawList::Build(), 45, 105);
    EXPECT_TRUE(Near(tall.Pixel(22, 0), WHITE)) << "no bar above";
    EXPECT_TRUE(Near(tall.Pixel(22, 50), WHITE));
    EXPECT_TRUE(Near(tall.Pixel(22, 100), RED)) << "the bottom row on the last pixels";
    EXPECT_TRUE(Near(tall.Pixel(22, 94), WHITE));
}

TEST_F(RendererTest, BestFitKeepsSideMarginsAndFitsTheHeight) {
    struct Case {
        const char* text;
        Vec2 box;
        float fontSize;
        // A negative margin leaves the choice to Text: MarginFor must still return at least 30 for
        // the box given -1. The 40 is a margin set outright.
        float margin;
    };
    // A caption too long for its button, and one too tall for its row.
    const Case cases[] = {
        {"NOT A WORD NOT A WORD", {800, 300}, 200, -1},
        {"TALL", {800, 100}, 300, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Starts each case with a new scene so the label before it cannot light any pixels. The
        // canvas pointer has to be set again, as the old object belongs to the scene that was
        // reset.
        Engine::Reset();
        canvas = &MakeCanvas("Canvas");
        GameObject& box = MakeBox(*canvas, "Label", {0, 0}, c.box);
        Text& text = box.AddComponent<Text>();
        text.text = c.text;
        text.fontSize = c.fontSize;
        text.margin = c.margin;
        text.color = WHITE;
        Draw();
        const float margin = text.MarginFor(c.box.x);
        EXPECT_GE(margin, 30) << "three pixels at least, so that the test sees it";
        // Pixels of 10 units: the margin strips inside both sides and the rows above and
        // below the box stay dark; the text shows in between.
        const float left = 540 - c.box.x / 2;
        const float right = 540 + c.box.x / 2;
        const float top = 960 + c.box.y / 2;
        const float bottom = 960 - c.box.y / 2;
        int lit = 0;
        // Steps of 10 units visit one point per pixel, starting six pixels outside the box so that
        // a label running over its edges is caught.
        for (float y = bottom - 60; y <= top + 60; y += 10) {
            for (float x = left - 60; x <= right + 60; x += 10) {
                const bool inside = x > left + margin && x < right - margin && y > bottom && y < top;
                // The wide tolerance ignores faint blended glyph edges; only clearly lit pixels
                // are held against the margins.
                if (!Near(At(x, y), BLACK, 0.2f)) {
                    EXPECT_TRUE(inside) << "lit at " << x << "," << y;
                    lit += inside ? 1 : 0;
                }
            }
        }
        // A blank picture would pass the margin checks, so some of the text has to be seen.
        EXPECT_GT(lit, 20);
    }
}
