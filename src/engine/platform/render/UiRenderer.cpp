/*
 * Paints a draw list in order, into a letterboxed output, either with SDL calls or by writing the
 * pixels of a software renderer's surface directly. Draw skips what an opaque background hides,
 * then sends the remaining items to the shape, sprite and label methods. Triangles of turned or
 * partly filled shapes gather in _vertices and _indices, and whatever draws by another way calls
 * FlushShapes first so that the order of the list holds. The direct and SDL paths mix freely
 * because SDL drawing sets _sdlQueued and DirectTarget flushes SDL's queue before handing out the
 * surface. Labels come from the text cache, in some draws with a helper thread preparing them.
 */
#include "platform/render/UiRenderer.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <unordered_set>

#ifndef __EMSCRIPTEN__
#include <thread>
#endif

#include "platform/render/ShapeGeometry.h"

namespace engine {
namespace {
// Values outside 0..1 are clamped, and halves round up: 0.5 * 255 = 127.5 becomes 128.
Uint8 Channel(float p_value) {
    return static_cast<Uint8>(std::lround(std::clamp(p_value, 0.0f, 1.0f) * 255.0f));
}

SDL_Color ToSdl(Color p_color) {
    return {Channel(p_color.r), Channel(p_color.g), Channel(p_color.b), Channel(p_color.a)};
}

TextCache::LineAlign LineAlignOf(TextAlignment p_alignment) {
    switch (p_alignment) {
    case TextAlignment::UpperLeft:
    case TextAlignment::MiddleLeft:
    case TextAlignment::LowerLeft:
        return TextCache::LineAlign::Left;
    case TextAlignment::UpperRight:
    case TextAlignment::MiddleRight:
    case TextAlignment::LowerRight:
        return TextCache::LineAlign::Right;
    default:
        return TextCache::LineAlign::Center;
    }
}

// Which blend matches this SDL's software renderer, found once.
const std::optional<SoftwareBlend::PixelAlpha>& Calibration() {
#if defined(__EMSCRIPTEN__)
    // The wasm SDL has only its plain C blend; the desktop's (and its pictures') is the MMX
    // one, and drawing with that arithmetic here gives the desktop's pixels.
    static const std::optional<SoftwareBlend::PixelAlpha> s_blend =
        SoftwareBlend::Calibrate() ? std::optional(SoftwareBlend::PixelAlpha::Mmx) : std::nullopt;
#else
    // Initialised on the first call; renderers made later reuse the answer, nullopt included.
    static const std::optional<SoftwareBlend::PixelAlpha> s_blend = SoftwareBlend::Calibrate();
#endif
    return s_blend;
}

// 0 top, 1 middle, 2 bottom.
int RowOf(TextAlignment p_alignment) {
    // Relies on the enum listing three alignments to a row, from the top row down: a value of 5
    // gives 5 / 3 = 1, the middle.
    return static_cast<int>(p_alignment) / 3;
}
} // namespace

UiRenderer::UiRenderer(SDL_Renderer* p_renderer, const std::filesystem::path& p_assetsDir)
    : _renderer(p_renderer), _texts(p_renderer, p_assetsDir / FONT_FILE),
      _sprites(p_renderer, p_assetsDir / "sprites"), _masks(p_renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(p_renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0) {
        // On a software renderer a wider feather is set and the direct path opened; if calibration
        // finds no match, _direct is empty and SDL draws it all.
        _featherPixels = 2;
        _direct = Calibration();
    }
}

UiRenderer::UiRenderer(const OffscreenTarget& p_target, const std::filesystem::path& p_assetsDir)
    : UiRenderer(p_target.Renderer(), p_assetsDir) {
    // Set after the delegated constructor has run; DirectTarget takes this surface in place of a
    // window's.
    _surface = p_target.Surface();
}

#ifndef __EMSCRIPTEN__
// A draw with an empty text cache (the first one, or after a device reset) rasterises every
// label, and each new size sets the face up again (its hinting programme). A helper thread
// fits and rasterises the labels in draw order while this one draws what lies under them,
// and each label waits only for its own surface; textures stay on this thread. Until it is
// joined the helper alone uses the text cache's faces and measured sizes.
class UiRenderer::LabelPrepass {
public:
    // What the helper hands over for one label. Without a fit nothing is drawn. The surface
    // belongs to this object until it is adopted.
    struct Label {
        std::optional<LabelFit> fit;
        bool rasterised = false; // else drawn as an earlier label with the same key, if any
        SDL_Surface* surface = nullptr;
    };

    LabelPrepass(UiRenderer& p_renderer, std::vector<const DrawItem*> p_items, const Letterbox& p_box)
        : _items(std::move(p_items)), _labels(_items.size()) {
        // Started last, when the items and labels are in place. The box is copied into the thread,
        // while the renderer and the draw items are referred to and must outlive the join.
        _thread = std::thread([this, &p_renderer, p_box] { Run(p_renderer, p_box); });
    }
    ~LabelPrepass() {
        // Joining comes first, since the helper may still be writing surfaces. Those left over
        // belong to labels that were not adopted; adopted ones were set to nullptr, which
        // SDL_FreeSurface ignores.
        _thread.join();
        for (Label& label : _labels) {
            SDL_FreeSurface(label.surface);
        }
    }
    LabelPrepass(const LabelPrepass&) = delete;
    LabelPrepass& operator=(const LabelPrepass&) = delete;

    // The next label in draw order, once the helper has it.
    Label& Next() {
        // _ready counts finished labels, so label _next may be read once _ready is greater: with
        // _next at 3 this waits until 4 are done. The acquire load pairs with the release store in
        // Run and makes the label's contents visible here. Call it once per label at most, or it
        // waits for a label that does not exist.
        std::size_t ready = _ready.load(std::memory_order_acquire);
        while (ready <= _next) {
            _ready.wait(ready, std::memory_order_acquire);
            ready = _ready.load(std::memory_order_acquire);
        }
        return _labels[_next++];
    }

private:
    void Run(UiRenderer& p_renderer, const Letterbox& p_box) {
        TextCache& texts = p_renderer._texts;
        std::unordered_set<std::string> keys;
        std::size_t i = 0;
        try {
            for (; i < _items.size(); ++i) {
                const DrawItem& item = *_items[i];
                Label& label = _labels[i];
                if (texts.HasFont()) {
                    label.fit = p_renderer.FitLabel(item, p_box);
                }
                if (label.fit) {
                    const TextCache::LineAlign align = LineAlignOf(item.alignment);
                    // A key seen before is not rasterised again; its label finds the texture that
                    // the earlier one, drawn first, has adopted.
                    if (keys.insert(TextCache::LabelKey(item.text, label.fit->pixels, align)).second) {
                        label.rasterised =
                            texts.Rasterise(item.text, label.fit->pixels, align, label.surface);
                    }
                }
                // Published after the label's last write; from here on the drawing thread owns the
                // label.
                _ready.store(i + 1, std::memory_order_release);
                _ready.notify_one();
            }
        } catch (const std::exception& e) {
            // The labels not reached are left out of this draw; the next one draws them in place.
            spdlog::error("UiRenderer::Draw(): the labels of the first draw: {}", e.what());
            // Starts at the label that failed, whose fit may already be set. Raising _ready to the
            // full count then keeps Next from waiting for labels that will not come.
            for (; i < _items.size(); ++i) {
                _labels[i].fit.reset();
            }
            _ready.store(_items.size(), std::memory_order_release);
            _ready.notify_one();
        }
    }

    // Declared before _labels, whose size is taken from it. Neither vector changes size once the
    // thread runs, so both threads can hold references into them.
    std::vector<const DrawItem*> _items;
    std::vector<Label> _labels;
    std::atomic<std::size_t> _ready{0};
    std::size_t _next = 0;
    std::thread _thread;
};
#else
// No threads in the browser: every label is fitted and rasterised where it is drawn.
class UiRenderer::LabelPrepass {};
#endif

// Defined here, where LabelPrepass is a complete type, because destroying _prepass needs its
// destructor.
UiRenderer::~UiRenderer() = default;

// Picks the whole pixel size to rasterise at. Up to 24, a step of 4 % would be less than one
// pixel, so plain rounding is used there for scaled labels as well. For a scaled 100, log(100) /
// log(1.04) is about 117.4, and 1.04 to the power 117 gives 98; exact sizes from 97 to 100 all
// share that 98, and FitLabel makes up the difference with its stretch.
int UiRenderer::LabelPixelSize(float p_exactPixels, bool p_scaled) {
    if (!p_scaled || p_exactPixels <= 24) {
        return std::max(1, static_cast<int>(std::lround(p_exactPixels)));
    }
    // While a label is being scaled (a pop, a screen opening) its size changes every
    // frame; steps of 4 % keep that to a few rasterisations, drawn slightly stretched.
    constexpr double STEP = 1.04;
    const double steps = std::round(std::log(static_cast<double>(p_exactPixels)) / std::log(STEP));
    return std::max(1, static_cast<int>(std::lround(std::pow(STEP, steps))));
}

// True when the item alone decides every output pixel, so Draw may drop whatever comes before it.
// Opacity is judged after rounding to 8 bits: an alpha of 0.999 becomes 255 and counts as opaque.
// Keep the rounding in step with DrawAlignedShape, or a strip at the border could be left
// unpainted.
bool UiRenderer::CoversOutput(const DrawItem& p_item, const Letterbox& p_box, int p_width, int p_height) {
    if (p_item.kind != DrawItem::Kind::Shape || p_item.shape != Image::Shape::Rectangle ||
        p_item.fillAmount < 1 || !p_item.rotation.IsAxisAligned() || ToSdl(p_item.color).a != 255) {
        return false;
    }
    // The same pixel rectangle DrawAlignedShape fills.
    const Affine map = p_box.CanvasToPixels() * p_item.rotation;
    const Vec2 a = map.Apply({p_item.rect.x, p_item.rect.y});
    const Vec2 b = map.Apply({p_item.rect.x + p_item.rect.width, p_item.rect.y + p_item.rect.height});
    return std::lround(std::min(a.x, b.x)) <= 0 && std::lround(std::min(a.y, b.y)) <= 0 &&
           std::lround(std::max(a.x, b.x)) >= p_width && std::lround(std::max(a.y, b.y)) >= p_height;
}

void UiRenderer::Draw(const DrawList& p_list, int p_width, int p_height) {
    // The output may have changed since the last draw, so DirectTarget looks the surface up again,
    // and SDL is assumed to have work queued.
    _targetKnown = false;
    _sdlQueued = true;
    const Letterbox box = Letterbox::Fit(p_width, p_height, RectTransform::s_rootRect.Size());
    // An opaque rectangle over the whole output (a screen's background) hides everything
    // drawn before it, the clear included: on the software renderer each of those is a pass
    // over every pixel.
    std::size_t first = 0;
    if (box.scale > 0) {
        // Searched from the end, so the topmost covering rectangle is found and the most items are
        // skipped.
        for (std::size_t i = p_list.Items().size(); i-- > 0;) {
            if (CoversOutput(p_list.Items()[i], box, p_width, p_height)) {
                first = i;
                break;
            }
        }
    }
    // A first of 0 can mean that item 0 covers the output or that nothing does, so item 0 is
    // tested again before the clear is left out.
    if (first == 0 && (p_list.Empty() || !CoversOutput(p_list.Items().front(), box, p_width, p_height))) {
        SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_NONE);
        const SDL_Color bar = ToSdl(barColor);
        SDL_SetRenderDrawColor(_renderer, bar.r, bar.g, bar.b, 255);
        SDL_RenderClear(_renderer);
        _sdlQueued = true;
        // With equal colours the clear has already painted the canvas area.
        if (canvasColor != barColor) {
            const SDL_Color canvas = ToSdl(canvasColor);
            SDL_SetRenderDrawColor(_renderer, canvas.r, canvas.g, canvas.b, 255);
            const SDL_FRect area{box.offsetX, box.offsetY, box.PixelWidth(), box.PixelHeight()};
            SDL_RenderFillRectF(_renderer, &area);
            _sdlQueued = true;
        }
    }
    SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_BLEND);
#ifndef __EMSCRIPTEN__
    // An empty cache means that all labels of this draw miss. With a single label, or none,
    // _prepass stays empty and DrawLabel does the work in place.
    if (box.scale > 0 && _texts.Count() == 0 && _texts.HasFont()) {
        std::vector<const DrawItem*> labels;
        // Same start and same order as the drawing loop below: DrawLabel takes one prepared label
        // per label item, so the two loops must select the same items.
        for (std::size_t i = first; i < p_list.Items().size(); ++i) {
            if (p_list.Items()[i].kind == DrawItem::Kind::Label) {
                labels.push_back(&p_list.Items()[i]);
            }
        }
        if (labels.size() > 1) {
            _prepass = std::make_unique<LabelPrepass>(*this, std::move(labels), box);
        }
    }
#endif
    if (box.scale > 0) {
        for (std::size_t i = first; i < p_list.Items().size(); ++i) {
            const DrawItem& item = p_list.Items()[i];
            switch (item.kind) {
            case DrawItem::Kind::Shape:
                DrawShape(item, box);
                break;
            case DrawItem::Kind::Sprite:
                DrawSprite(item, box);
                break;
            case DrawItem::Kind::Label:
                DrawLabel(item, box);
                break;
            }
        }
    }
    // Shapes at the end of the list have nothing after them to flush them.
    FlushShapes();
    // Joins the helper before EndDraw, which changes the draw number and the measured sizes that
    // the helper uses in Measure.
    _prepass.reset();
    _texts.EndDraw();
    _masks.EndDraw();
}

void UiRenderer::ForgetTextures() {
    _texts.Clear();
    _sprites.Clear();
    _masks.Clear();
}

// Axis-aligned shapes go to DrawAlignedShape, except partly filled curves, which need a clipped
// outline. What remains becomes triangles in _vertices and _indices, drawn at the next
// FlushShapes.
void UiRenderer::DrawShape(const DrawItem& p_item, const Letterbox& p_box) {
    const bool turned = !p_item.rotation.IsAxisAligned();
    if (!turned && (p_item.fillAmount >= 1 || p_item.shape == Image::Shape::Rectangle)) {
        DrawAlignedShape(p_item, p_box);
        return;
    }
    // Turned shapes and partly filled curves: triangles with a feathered edge.
    const Affine map = p_box.CanvasToPixels() * p_item.rotation;
    std::vector<Vec2> outline =
        ShapeGeometry::Outline(p_item.shape, p_item.rect, p_item.cornerRadius, p_box.scale);
    if (p_item.fillAmount < 1) {
        // Cut in the item's own coordinates, before the transform, so the cut edge turns with the
        // shape. With x 10, width 200 and a fill of 0.25 it lies at 60.
        outline = ShapeGeometry::ClipRight(outline, p_item.rect.x + p_item.rect.width * p_item.fillAmount);
    }
    std::vector<Vec2> pixels = ShapeGeometry::Transformed(outline, map);
    const bool plain = p_item.shape == Image::Shape::Rectangle && !turned;
    if (plain) {
        // Straight edges on whole pixels: crisp, and neighbours tile without seams.
        for (Vec2& p : pixels) {
            p = {std::round(p.x), std::round(p.y)};
        }
    }
    ShapeGeometry::Fill(pixels, ToSdl(p_item.color), plain ? 0.0f : _featherPixels, _vertices, _indices);
}

void UiRenderer::DrawAlignedShape(const DrawItem& p_item, const Letterbox& p_box) {
    // Shapes collected so far come earlier in the list and must land underneath.
    FlushShapes();
    Rect rect = p_item.rect;
    if (p_item.shape == Image::Shape::Rectangle) {
        // A partly filled rectangle keeps its left edge and gets narrower; curves arrive here with
        // a full fill.
        rect.width *= p_item.fillAmount;
    }
    const Affine map = p_box.CanvasToPixels() * p_item.rotation;
    const Vec2 a = map.Apply({rect.x, rect.y});
    const Vec2 b = map.Apply({rect.x + rect.width, rect.y + rect.height});
    // The edges are rounded, not the width, so rectangles sharing an edge meet without a gap or
    // overlap: 0 to 10.4 and 10.4 to 20.8 become 0 to 10 and 10 to 21. Min and max are needed
    // because the map can swap the corners; canvas y grows upward and pixel y downward.
    const int x0 = static_cast<int>(std::lround(std::min(a.x, b.x)));
    const int x1 = static_cast<int>(std::lround(std::max(a.x, b.x)));
    const int y0 = static_cast<int>(std::lround(std::min(a.y, b.y)));
    const int y1 = static_cast<int>(std::lround(std::max(a.y, b.y)));
    const int w = x1 - x0;
    const int h = y1 - y0;
    if (w <= 0 || h <= 0) {
        return;
    }
    const SDL_Color color = ToSdl(p_item.color);
    int radius = 0;
    if (p_item.shape == Image::Shape::RoundedRectangle) {
        // At most half of either side: a radius of 30 pixels on a 100 by 40 shape becomes 20, and
        // its side bands then have no height.
        radius = std::min({static_cast<int>(std::lround(p_item.cornerRadius * p_box.scale)), w / 2, h / 2});
    }
    if (p_item.shape == Image::Shape::Circle) {
        CopyEllipse(w, h, {0, 0, w, h}, {x0, y0, w, h}, color);
        return;
    }
    if (radius <= 0) {
        const SDL_Rect whole{x0, y0, w, h};
        FillPixels(&whole, 1, color);
        return;
    }
    // A cross of three rectangles and the four quarters of a circle in the corners.
    const int r = radius;
    // The bands and the corners do not overlap, since a translucent colour would be blended twice
    // where they did. For 100 by 40 with r = 10 they are 80 by 40 and twice 10 by 20, plus four
    // corners of 10 by 10, together the full 4000 pixels.
    const SDL_Rect bands[3] = {
        {x0 + r, y0, w - 2 * r, h}, {x0, y0 + r, r, h - 2 * r}, {x1 - r, y0 + r, r, h - 2 * r}};
    FillPixels(bands, 3, color);
    // Each corner takes its own quarter of one 2r by 2r ellipse mask, unscaled.
    CopyEllipse(2 * r, 2 * r, {0, 0, r, r}, {x0, y0, r, r}, color);
    CopyEllipse(2 * r, 2 * r, {r, 0, r, r}, {x1 - r, y0, r, r}, color);
    CopyEllipse(2 * r, 2 * r, {0, r, r, r}, {x0, y1 - r, r, r}, color);
    CopyEllipse(2 * r, 2 * r, {r, r, r, r}, {x1 - r, y1 - r, r, r}, color);
}

void UiRenderer::CopyEllipse(int p_width, int p_height, const SDL_Rect& p_source, const SDL_Rect& p_target,
                             SDL_Color p_color) {
    // Drawn directly, the mask needs only its quadrant's alphas.
    if (_direct) {
        if (const std::optional<SoftwareBlend::Target> target = DirectTarget()) {
            if (const MaskCache::Quadrant* quadrant = _masks.EllipseQuadrant(p_width, p_height)) {
                // CopyMirrored gets the position of p_target but not its size, so source and
                // target must be equally large, as they are in the calls above.
                SoftwareBlend::CopyMirrored(*target, quadrant->alpha.data(), p_width, p_height, p_source,
                                            p_target.x, p_target.y, p_color, *_direct);
            }
            return;
        }
    }
    if (SDL_Texture* mask = _masks.Ellipse(p_width, p_height)) {
        CopyMask(mask, p_source, p_target, p_color);
    }
}

void UiRenderer::FillPixels(const SDL_Rect* p_rects, int p_count, SDL_Color p_color) {
    if (const std::optional<SoftwareBlend::Target> target = DirectTarget()) {
        SoftwareBlend::FillRects(*target, p_rects, p_count, p_color);
        return;
    }
    // Opaque fills skip blending: on the software renderer that is a plain memory fill.
    SDL_SetRenderDrawBlendMode(_renderer, p_color.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(_renderer, p_color.r, p_color.g, p_color.b, p_color.a);
    SDL_RenderFillRects(_renderer, p_rects, p_count);
    _sdlQueued = true;
}

// Masks are white, so the modulation gives them their colour. It stays on the texture, which may
// be shared by items of different colours, and is therefore set before every copy.
void UiRenderer::CopyMask(SDL_Texture* p_mask, const SDL_Rect& p_source, const SDL_Rect& p_target,
                          SDL_Color p_color) {
    SDL_SetTextureColorMod(p_mask, p_color.r, p_color.g, p_color.b);
    SDL_SetTextureAlphaMod(p_mask, p_color.a);
    SDL_RenderCopy(_renderer, p_mask, &p_source, &p_target);
    _sdlQueued = true;
}

void UiRenderer::DrawSprite(const DrawItem& p_item, const Letterbox& p_box) {
    const SpriteCache::Texture texture = _sprites.Get(p_item.sprite);
    // Covers sprites that failed to load and keeps the aspect below from dividing by zero.
    if (texture.texture == nullptr || texture.width <= 0 || texture.height <= 0) {
        return;
    }
    Rect quad = p_item.rect;
    if (p_item.preserveAspect) {
        const float aspect = static_cast<float>(texture.width) / static_cast<float>(texture.height);
        // Shrinks the longer side and centres the result. A 200 by 100 texture has aspect 2; in a
        // 300 by 100 rectangle, 3 > 2, so the width becomes 200 and x moves by 50.
        if (quad.width / quad.height > aspect) {
            const float width = quad.height * aspect;
            quad.x += (quad.width - width) / 2;
            quad.width = width;
        } else {
            const float height = quad.width / aspect;
            quad.y += (quad.height - height) / 2;
            quad.height = height;
        }
    }
    // Applied after the aspect fit and passed on as the texture's share too, so a fill of 0.5
    // shows the left half of the picture at its normal scale, not a squeezed whole.
    quad.width *= p_item.fillAmount;
    DrawQuad(texture.texture, quad, p_item.fillAmount, p_item, p_box, false);
}

void UiRenderer::DrawLabel(const DrawItem& p_item, const Letterbox& p_box) {
    TextCache::Texture texture;
    std::optional<LabelFit> fit;
#ifndef __EMSCRIPTEN__
    // While the prepass exists, this branch stays away from HasFont, FitLabel and Get: they use
    // font state that belongs to the helper until it is joined.
    if (_prepass) {
        // Taken before any test, so that a label which is not drawn still uses up its place and
        // later ones stay paired with their items.
        LabelPrepass::Label& label = _prepass->Next();
        fit = label.fit;
        // Too small to draw, no font, or not reached by a helper that stopped on an error.
        if (!fit) {
            return;
        }
        const TextCache::LineAlign align = LineAlignOf(p_item.alignment);
        if (label.rasterised) {
            texture = _texts.Adopt(p_item.text, fit->pixels, align, label.surface);
            // Adopt has freed it; left set, the prepass destructor would free it again.
            label.surface = nullptr;
        } else if (!_texts.Find(p_item.text, fit->pixels, align, texture)) {
            return;
        }
        PlaceLabel(p_item, p_box, *fit, texture);
        return;
    }
#endif
    if (!_texts.HasFont()) {
        return;
    }
    fit = FitLabel(p_item, p_box);
    if (!fit) {
        return;
    }
    texture = _texts.Get(p_item.text, fit->pixels, LineAlignOf(p_item.alignment));
    PlaceLabel(p_item, p_box, *fit, texture);
}

// Works out the pixel size, the stretch and the room of a label. It runs on the helper thread too,
// so besides the text cache's measuring it must not touch state the drawing thread changes.
std::optional<UiRenderer::LabelFit> UiRenderer::FitLabel(const DrawItem& p_item, const Letterbox& p_box) {
    const float exact = p_item.fontSize * p_item.scale * p_box.scale;
    if (exact < 1) {
        return std::nullopt;
    }
    LabelFit fit;
    fit.scaled = std::fabs(p_item.scale - 1) > 1e-3f;
    int pixels = LabelPixelSize(exact, fit.scaled);
    // Corrects the stepped size back to the wanted one when drawing: font size 20, scale 1.2 and
    // box scale 2 ask for 48 pixels, the step is 49, and the stretch is 48 / 49. It is not
    // recomputed below, so a size lowered by best fit makes the label smaller instead of being
    // stretched back.
    fit.stretch = exact / static_cast<float>(pixels);
    Rect& r = fit.room;
    r = p_item.rect;
    r.x += p_item.margin;
    // The margin is taken from the left and the right; a margin wider than the room leaves a width
    // of 0.
    r.width = std::max(0.0f, r.width - 2 * p_item.margin);
    if (p_item.bestFit) {
        // The room is expressed in rasterised pixels, before the stretch, so it can be compared
        // with what Measure returns.
        const float roomWidth = r.width * p_box.scale / fit.stretch;
        const float roomHeight = r.height * p_box.scale / fit.stretch;
        int width = 0;
        int height = 0;
        for (int attempt = 0;
             attempt < 4 && _texts.Measure(p_item.text, pixels, width, height) &&
             (static_cast<float>(width) > roomWidth || static_cast<float>(height) > roomHeight) && pixels > 1;
             ++attempt) {
            // A text 200 wide at size 40 in a room of 150 has a share of 0.75, if its height fits,
            // and is tried next at 30. The divisors are at least 1 because an empty text measures
            // 0 wide.
            const float share = std::min(roomWidth / static_cast<float>(std::max(1, width)),
                                         roomHeight / static_cast<float>(std::max(1, height)));
            const int fitted = static_cast<int>(std::floor(static_cast<float>(pixels) * share));
            // Goes down by at least one pixel a round, even when rounding would keep the size, but
            // not below 1. After four rounds the size is taken as it stands.
            pixels = std::max(1, std::min(pixels - 1, fitted));
        }
    }
    fit.pixels = pixels;
    return fit;
}

void UiRenderer::PlaceLabel(const DrawItem& p_item, const Letterbox& p_box, const LabelFit& p_fit,
                            const TextCache::Texture& p_texture) {
    if (p_texture.texture == nullptr) {
        return;
    }
    const Rect& r = p_fit.room;
    // Canvas units: DrawQuad multiplies by the box scale again. A texture 49 pixels high with a
    // stretch of 48 / 49 is 24 units high at scale 2.
    const float width = static_cast<float>(p_texture.width) * p_fit.stretch / p_box.scale;
    const float height = static_cast<float>(p_texture.height) * p_fit.stretch / p_box.scale;
    Rect quad{0, 0, width, height};
    switch (LineAlignOf(p_item.alignment)) {
    case TextCache::LineAlign::Left:
        quad.x = r.x;
        break;
    case TextCache::LineAlign::Center:
        quad.x = r.x + (r.width - width) / 2;
        break;
    case TextCache::LineAlign::Right:
        quad.x = r.x + r.width - width;
        break;
    }
    const int row = RowOf(p_item.alignment);
    // Canvas y grows upward, so the top row has the largest y: a label 20 high in a room at y 100
    // with height 50 sits at 130, 115 or 100 for top, middle and bottom.
    quad.y = row == 0 ? r.y + r.height - height : row == 1 ? r.y + (r.height - height) / 2 : r.y;
    // Labels at their plain scale are snapped to whole pixels, which also lets them qualify for
    // the direct copy; scaled ones keep their fractional place and size.
    DrawQuad(p_texture.texture, quad, 1, p_item, p_box, !p_fit.scaled);
}

// Draws the left p_u1 share of the texture into a quad given in canvas units. The aligned case
// tries a direct copy, then an SDL copy; a turned quad becomes two triangles.
void UiRenderer::DrawQuad(SDL_Texture* p_texture, const Rect& p_quad, float p_u1, const DrawItem& p_item,
                          const Letterbox& p_box, bool p_snap) {
    FlushShapes();
    const SDL_Color color = ToSdl(p_item.color);
    if (p_item.rotation.IsAxisAligned()) {
        const Rect pixels = p_box.ToPixelRect(p_quad);
        SDL_FRect dst{pixels.x, pixels.y, pixels.width, pixels.height};
        if (p_snap) {
            dst.x = std::round(dst.x);
            dst.y = std::round(dst.y);
            dst.w = std::round(dst.w);
            dst.h = std::round(dst.h);
        }
        int textureWidth = 0;
        int textureHeight = 0;
        SDL_QueryTexture(p_texture, nullptr, nullptr, &textureWidth, &textureHeight);
        // The share in whole texels, at least one: 0.25 of a 200 wide texture gives 50.
        const SDL_Rect src{0, 0, std::max(1, static_cast<int>(std::lround(textureWidth * p_u1))),
                           textureHeight};
        // The software renderer places a copy on the whole pixels its rectangle truncates to.
        if (static_cast<int>(dst.w) == src.w && static_cast<int>(dst.h) == src.h &&
            CopyDirectly(p_texture, src, static_cast<int>(dst.x), static_cast<int>(dst.y), color)) {
            return;
        }
        // Reached when the sizes differ after truncation or CopyDirectly declined without drawing.
        SDL_SetTextureColorMod(p_texture, color.r, color.g, color.b);
        SDL_SetTextureAlphaMod(p_texture, color.a);
        SDL_RenderCopyF(_renderer, p_texture, &src, &dst);
        _sdlQueued = true;
        return;
    }
    const Affine map = p_box.CanvasToPixels() * p_item.rotation;
    const float x0 = p_quad.x;
    const float y0 = p_quad.y;
    const float x1 = p_quad.x + p_quad.width;
    const float y1 = p_quad.y + p_quad.height;
    auto vertex = [&](float p_x, float p_y, float p_u, float p_v) {
        const Vec2 p = map.Apply({p_x, p_y});
        return SDL_Vertex{SDL_FPoint{p.x, p.y}, color, SDL_FPoint{p_u, p_v}};
    };
    // Texture row 0 is the top of the picture and goes to y1, the larger canvas y. The two
    // triangles share the diagonal from vertex 0 to vertex 2.
    const SDL_Vertex quad[4] = {vertex(x0, y1, 0, 0), vertex(x1, y1, p_u1, 0), vertex(x1, y0, p_u1, 1),
                                vertex(x0, y0, 0, 1)};
    const int indices[6] = {0, 1, 2, 0, 2, 3};
    // The tint travels in the vertex colours here, so modulation left by an earlier aligned draw
    // is set back to neutral.
    SDL_SetTextureColorMod(p_texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(p_texture, 255);
    SDL_RenderGeometry(_renderer, p_texture, quad, 4, indices, 6);
    _sdlQueued = true;
}

// Returns the surface to write to, or nullopt when SDL must draw. Call it right before each direct
// write, not once for several, because it also brings SDL's queued work onto the surface first.
std::optional<SoftwareBlend::Target> UiRenderer::DirectTarget() {
    if (!_direct) {
        return std::nullopt;
    }
    // Found once a draw: nothing resizes the output while a list is drawn.
    if (!_targetKnown) {
        // Set before the checks, so a refusal is remembered for the rest of the draw as well.
        _targetKnown = true;
        _target.reset();
        SDL_Surface* surface = _surface;
        if (surface == nullptr) {
            SDL_Window* window = SDL_RenderGetWindow(_renderer);
            surface = window != nullptr ? SDL_GetWindowSurface(window) : nullptr;
        }
        int width = 0;
        int height = 0;
        float scaleX = 0;
        float scaleY = 0;
        SDL_Rect viewport{};
        SDL_RenderGetScale(_renderer, &scaleX, &scaleY);
        SDL_RenderGetViewport(_renderer, &viewport);
        // Direct writes use surface pixels as coordinates and know nothing of the renderer's
        // state. They agree with SDL if it draws to this very surface, at the same size, unscaled
        // and with the viewport at the origin.
        if (surface != nullptr && SDL_GetRenderTarget(_renderer) == nullptr &&
            SDL_GetRendererOutputSize(_renderer, &width, &height) == 0 && width == surface->w &&
            height == surface->h && scaleX == 1 && scaleY == 1 && viewport.x == 0 && viewport.y == 0) {
            _target = SoftwareBlend::TargetOf(surface);
        }
    }
    // What SDL has queued lands first.
    if (_target && _sdlQueued) {
        // Otherwise the queued commands would run later and paint over the direct pixels that
        // belong above them.
        SDL_RenderFlush(_renderer);
        _sdlQueued = false;
    }
    return _target;
}

// False means that nothing was drawn and the caller has to use SDL. The checks demand what Copy
// expects: a readable streaming texture in ARGB8888, blended, with a source rectangle that is not
// empty and lies inside it.
bool UiRenderer::CopyDirectly(SDL_Texture* p_texture, const SDL_Rect& p_from, int p_x, int p_y,
                              SDL_Color p_mod) {
    Uint32 format = 0;
    int access = 0;
    int width = 0;
    int height = 0;
    SDL_BlendMode mode = SDL_BLENDMODE_NONE;
    if (!_direct || SDL_QueryTexture(p_texture, &format, &access, &width, &height) != 0 ||
        access != SDL_TEXTUREACCESS_STREAMING || format != SDL_PIXELFORMAT_ARGB8888 ||
        SDL_GetTextureBlendMode(p_texture, &mode) != 0 || mode != SDL_BLENDMODE_BLEND || p_from.x < 0 ||
        p_from.y < 0 || p_from.w <= 0 || p_from.h <= 0 || p_from.x + p_from.w > width ||
        p_from.y + p_from.h > height) {
        return false;
    }
    const std::optional<SoftwareBlend::Target> target = DirectTarget();
    void* pixels = nullptr;
    int pitch = 0;
    if (!target || SDL_LockTexture(p_texture, nullptr, &pixels, &pitch) != 0) {
        return false;
    }
    // SDL gives the pitch in bytes and Copy takes it in pixels of four bytes, so a pitch of 256 is
    // passed as 64.
    SoftwareBlend::Copy(*target, static_cast<const Uint32*>(pixels), pitch / 4, width, height, p_from, p_x,
                        p_y, p_mod, *_direct);
    SDL_UnlockTexture(p_texture);
    return true;
}

// Draws the collected triangles and empties both vectors. Methods that draw something else call it
// first, and Draw calls it at the end of the list.
void UiRenderer::FlushShapes() {
    if (!_indices.empty()) {
        const std::optional<SoftwareBlend::Target> target = DirectTarget();
        if (!target ||
            !SoftwareBlend::FillTriangles(*target, _vertices.data(), static_cast<int>(_vertices.size()),
                                          _indices.data(), static_cast<int>(_indices.size()), *_direct)) {
            // FillPixels may have left the mode at NONE after an opaque fill, which would lose the
            // feathered edges.
            SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_BLEND);
            SDL_RenderGeometry(_renderer, nullptr, _vertices.data(), static_cast<int>(_vertices.size()),
                               _indices.data(), static_cast<int>(_indices.size()));
            _sdlQueued = true;
        }
    }
    // Cleared whichever way they were drawn; left in place, the shapes would be painted again by
    // the next flush.
    _vertices.clear();
    _indices.clear();
}

} // namespace engine
