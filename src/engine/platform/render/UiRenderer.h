#pragma once

#include <SDL2/SDL_render.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "platform/render/DrawList.h"
#include "platform/render/MaskCache.h"
#include "platform/render/OffscreenTarget.h"
#include "platform/render/SoftwareBlend.h"
#include "platform/render/SpriteCache.h"
#include "platform/render/TextCache.h"
#include "platform/scene/Color.h"
#include "platform/scene/Letterbox.h"

namespace engine {

// Draws a DrawList through an SDL_Renderer: a window's or an off-screen software one.
// Shapes are batched into SDL_RenderGeometry calls; labels and sprites are textures.
class UiRenderer {
public:
    // Fonts come from <assets>/fonts/, sprites from <assets>/sprites/.
    UiRenderer(SDL_Renderer* p_renderer, const std::filesystem::path& p_assetsDir);
    // Into an off-screen target, whose surface it may then draw into directly.
    UiRenderer(const OffscreenTarget& p_target, const std::filesystem::path& p_assetsDir);
    ~UiRenderer();
    UiRenderer(const UiRenderer&) = delete;
    UiRenderer& operator=(const UiRenderer&) = delete;

    static constexpr const char* FONT_FILE = "fonts/DejaVuSans-Bold.ttf";

    // Clears the output and draws the list letterboxed into p_width x p_height pixels.
    void Draw(const DrawList& p_list, int p_width, int p_height);
    // The renderer lost its textures (device reset).
    void ForgetTextures();

    // Leaves every pixel to SDL (to compare against, and for speed figures).
    void UseSdlOnly() { _direct.reset(); }
    bool DrawsDirectly() const { return _direct.has_value(); }

    TextCache& Texts() { return _texts; }
    MaskCache& Masks() { return _masks; }
    // Outside the canvas, and behind it.
    Color barColor{0, 0, 0, 1};
    Color canvasColor{0, 0, 0, 1};

    // Pixel size a label is rasterised at, for its canvas font size and total scale.
    static int LabelPixelSize(float p_exactPixels, bool p_scaled);

private:
    void DrawShape(const DrawItem& p_item, const Letterbox& p_box);
    // Unturned shapes: rectangle fills and ellipse masks on whole pixels.
    static bool CoversOutput(const DrawItem& p_item, const Letterbox& p_box, int p_width, int p_height);
    void DrawAlignedShape(const DrawItem& p_item, const Letterbox& p_box);
    void FillPixels(const SDL_Rect* p_rects, int p_count, SDL_Color p_color);
    // Part p_source of the ellipse filling a p_width x p_height box, to p_target.
    void CopyEllipse(int p_width, int p_height, const SDL_Rect& p_source, const SDL_Rect& p_target,
                     SDL_Color p_color);
    void CopyMask(SDL_Texture* p_mask, const SDL_Rect& p_source, const SDL_Rect& p_target, SDL_Color p_color);
    void DrawSprite(const DrawItem& p_item, const Letterbox& p_box);
    struct LabelFit {
        int pixels = 0;
        float stretch = 1; // drawn size over rasterised size
        Rect room;         // the label's rectangle less its side margins
        bool scaled = false;
    };
    class LabelPrepass;
    void DrawLabel(const DrawItem& p_item, const Letterbox& p_box);
    // The pixel size the label is rasterised at (best fit measures through the text cache),
    // or nothing when it is too small to draw.
    std::optional<LabelFit> FitLabel(const DrawItem& p_item, const Letterbox& p_box);
    void PlaceLabel(const DrawItem& p_item, const Letterbox& p_box, const LabelFit& p_fit,
                    const TextCache::Texture& p_texture);
    // A texture on a canvas rectangle (y up), turned by the item's rotation, u from 0 to p_u1.
    void DrawQuad(SDL_Texture* p_texture, const Rect& p_quad, float p_u1, const DrawItem& p_item,
                  const Letterbox& p_box, bool p_snap);
    void FlushShapes();
    // The software renderer's surface, what SDL has queued run first, when blends can go
    // straight into it.
    std::optional<SoftwareBlend::Target> DirectTarget();
    // A 1:1 blended copy of a readable texture, drawn directly; false when SDL must draw it.
    bool CopyDirectly(SDL_Texture* p_texture, const SDL_Rect& p_from, int p_x, int p_y, SDL_Color p_mod);

    SDL_Renderer* _renderer;
    TextCache _texts;
    SpriteCache _sprites;
    MaskCache _masks;
    // The software renderer places vertices on whole pixels, so its feather is wider.
    float _featherPixels = 1;
    std::optional<SoftwareBlend::PixelAlpha> _direct;
    SDL_Surface* _surface = nullptr;
    // The direct target of the current draw, once looked up, and whether SDL has drawing
    // queued that must land before the next direct one.
    std::optional<SoftwareBlend::Target> _target;
    bool _targetKnown = false;
    bool _sdlQueued = true;
    std::vector<SDL_Vertex> _vertices;
    std::vector<int> _indices;
    // The labels of the current draw being laid out and rasterised on a helper thread.
    std::unique_ptr<LabelPrepass> _prepass;
};

} // namespace engine
