// Draws the game's desktop icon with the game's own renderer: four letter tiles in the
// board's colours on its dark background, one PNG per size of the desktop's icon theme.
//
//   fivefold-icon ASSETS_DIR OUTPUT_DIR
//
// writes OUTPUT_DIR/hicolor/<N>x<N>/apps/fivefold.png for every size in SIZES.

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/loop/Engine.h"
#include "platform/render/DrawList.h"
#include "platform/render/OffscreenTarget.h"
#include "platform/render/UiRenderer.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/RectTransform.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "screens/BoardTheme.h"

namespace {
using engine::GameObject;
using Tessory::Managers::BoardTheme;

// Builds one small scene, a background with four letter tiles, and renders it to a PNG once per
// icon size. The scene is laid out a single time in a square of fixed units and turned into one
// draw list; each size then gets its own offscreen surface and renderer to draw that same list.
// BuildIcon hands nothing back, because the objects live in the engine's own scene, so the root
// rectangle and the tree must be in place before the list is built.
constexpr int SIZES[] = {48, 64, 128, 256, 512};
// The icon's canvas, square.
constexpr float SIDE = 1000;
// Two tiles and the gap take 2 * 400 + 40 = 840 of the 1000 units, which leaves a margin of 80 at
// each edge.
constexpr float TILE = 400;
constexpr float GAP = 40;

void Tile(GameObject& p_parent, const char* p_letter, float p_x, float p_y, std::uint32_t p_rgb) {
    GameObject& tile = GameObject::Create(std::string("Tile") + p_letter, &p_parent);
    tile.Rect().Place({0.5f, 0.5f}, {p_x, p_y}, {TILE, TILE});
    auto& image = tile.AddComponent<engine::Image>();
    image.color = BoardTheme::Of(p_rgb);
    image.shape = engine::Image::Shape::RoundedRectangle;
    image.cornerRadius = 56;
    GameObject& letter = GameObject::Create("Letter", &tile);
    // The letter covers its whole tile, so it needs no position or size of its own.
    letter.Rect().Stretch();
    auto& text = letter.AddComponent<engine::Text>();
    text.text = p_letter;
    text.fontSize = 300;
    text.color = BoardTheme::Of(BoardTheme::LIGHT_LETTER);
}

void BuildIcon() {
    GameObject& canvas = GameObject::Create("Icon");
    canvas.Rect().Stretch();
    canvas.AddComponent<engine::Canvas>();
    GameObject& background = GameObject::Create("Background", &canvas);
    background.Rect().Stretch();
    background.AddComponent<engine::Image>().color = BoardTheme::Of(BoardTheme::BACKGROUND);
    // Half the distance between tile centres: (400 + 40) / 2 = 220. Centres at -220 and 220 leave
    // 40 units between the tiles.
    constexpr float offset = (TILE + GAP) / 2;
    Tile(canvas, "F", -offset, offset, BoardTheme::CORRECT_SPOT);
    Tile(canvas, "I", offset, offset, BoardTheme::INCORRECT_SPOT);
    Tile(canvas, "V", -offset, -offset, BoardTheme::NOT_IN_WORD);
    Tile(canvas, "E", offset, -offset, BoardTheme::CORRECT_SPOT);
}
} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: fivefold-icon ASSETS_DIR OUTPUT_DIR\n");
        return 2;
    }
    const std::filesystem::path assets = argv[1];
    const std::filesystem::path output = argv[2];
    engine::RectTransform::s_rootRect = {0, 0, SIDE, SIDE};
    BuildIcon();
    const engine::DrawList list = engine::DrawList::Build();
    for (const int size : SIZES) {
        engine::OffscreenTarget target(size, size);
        if (!target.Ok()) {
            std::fprintf(stderr, "fivefold-icon: cannot create a %dx%d surface\n", size, size);
            return 1;
        }
        engine::UiRenderer renderer(target, assets);
        renderer.Draw(list, size, size);
        const std::string name = std::to_string(size) + "x" + std::to_string(size);
        const std::filesystem::path file = output / "hicolor" / name / "apps" / "fivefold.png";
        std::error_code error;
        // This overload reports through the error code instead of throwing, and directories that
        // already exist are no error, so a second run over the same output works.
        std::filesystem::create_directories(file.parent_path(), error);
        std::string reason;
        // SavePng is not tried when the directory failed, so exactly one of error and reason
        // explains the failure.
        if (error || !target.SavePng(file, reason)) {
            std::fprintf(stderr, "fivefold-icon: cannot write %s: %s\n", file.c_str(),
                         error ? error.message().c_str() : reason.c_str());
            return 1;
        }
    }
    engine::Engine::Reset();
    return 0;
}
