#pragma once

#include <cstdint>
#include <string>

#include "core/BoardTheme.h"
#include "platform/Color.h"
#include "platform/Image.h"
#include "platform/Text.h"
#include "platform/Vector.h"
#include "screens/MultiTargetButtonConfigs.h"

class MultiTargetButton;

namespace engine {
class GameObject;
}

namespace Tessory::Managers {

// The result screen's colours, type sizes and drawn shapes, in one place: the board's dark
// palette with a gold coin, a warm sun and a red gift. Sizes are canvas units of the
// 1080x1920 reference canvas.
struct ResultScreenStyle {
    static constexpr std::uint32_t BACKGROUND = BoardTheme::BACKGROUND;
    static constexpr std::uint32_t BACKGROUND_GLOW = 0x1C1D22;
    static constexpr std::uint32_t SURFACE = 0x1F2024;
    static constexpr std::uint32_t SURFACE_RAISED = 0x2B2C31;
    static constexpr std::uint32_t TEXT = BoardTheme::LIGHT_LETTER;
    static constexpr std::uint32_t TEXT_MUTED = 0xA9AAB0;
    static constexpr std::uint32_t TEXT_ON_LIGHT = BoardTheme::DARK_LETTER;

    static constexpr std::uint32_t BUTTON_PRIMARY = BoardTheme::CORRECT_SPOT;
    static constexpr std::uint32_t BUTTON_REWARD = 0x2F6FD0;
    static constexpr std::uint32_t BUTTON_SHADOW = 0x000000;
    static constexpr float BUTTON_SHADOW_ALPHA = 0.35f;

    static constexpr std::uint32_t COIN_RIM = 0xB87A0E;
    static constexpr std::uint32_t COIN_FACE = 0xF5C02A;
    static constexpr std::uint32_t COIN_INNER = 0xE0A61C;
    static constexpr std::uint32_t COIN_SHINE = 0xFFE79A;

    static constexpr std::uint32_t SUN_GLOW = 0xFF9A1F;
    static constexpr std::uint32_t SUN_CORE = 0xFFB526;
    static constexpr std::uint32_t SUN_FACE = 0xFFD154;
    static constexpr std::uint32_t SUN_RAY = 0xFFC23A;

    static constexpr std::uint32_t GIFT_BOX = 0xC9463D;
    static constexpr std::uint32_t GIFT_LID = 0xE0574C;
    static constexpr std::uint32_t GIFT_RIBBON = COIN_FACE;
    static constexpr std::uint32_t BAR_TRACK = SURFACE_RAISED;
    static constexpr std::uint32_t BAR_FILL = BoardTheme::CORRECT_SPOT;
    static constexpr std::uint32_t BAR_DIVIDER = BACKGROUND;

    static constexpr float TITLE_SIZE = 76;
    static constexpr float FIGURE_SIZE = 96;
    static constexpr float BUTTON_TEXT_SIZE = 58;
    static constexpr float BODY_SIZE = 50;
    static constexpr float CAPTION_SIZE = 36;

    static constexpr float BUTTON_RADIUS = 36;
    static constexpr float BUTTON_HEIGHT = 150;
    static constexpr float WIDE_BUTTON_WIDTH = 640;
    // Kept free at the bottom for the banner advertisement.
    static constexpr float BANNER_HEIGHT = 168;

    static constexpr int TAP_SOUND_CLICK = 1;

    static engine::Color Of(std::uint32_t p_rgb, float p_alpha = 1.0f) {
        return BoardTheme::Of(p_rgb, p_alpha);
    }

    static engine::Image& AddImage(engine::GameObject& p_object, std::uint32_t p_rgb,
                                   engine::Image::Shape p_shape = engine::Image::Shape::RoundedRectangle,
                                   float p_radius = BUTTON_RADIUS, bool p_raycast = false);
    // A child filled by a shape, placed at p_anchor.
    static engine::GameObject& Panel(engine::GameObject& p_parent, const std::string& p_name,
                                     engine::Vec2 p_anchor, engine::Vec2 p_position, engine::Vec2 p_size,
                                     std::uint32_t p_rgb, float p_radius = BUTTON_RADIUS,
                                     engine::Image::Shape p_shape = engine::Image::Shape::RoundedRectangle);
    // A label on a child placed at p_anchor.
    static engine::Text& PlacedLabel(engine::GameObject& p_parent, const std::string& p_name,
                                     const std::string& p_text, float p_size, engine::Vec2 p_anchor,
                                     engine::Vec2 p_position, engine::Vec2 p_rectSize,
                                     std::uint32_t p_rgb = TEXT);

    struct ThemedButton {
        engine::GameObject* object = nullptr;
        MultiTargetButton* button = nullptr;
        engine::Image* image = nullptr;
        engine::Text* label = nullptr;
    };
    // A rounded button with a drop shadow and a caption, named after its operation.
    static ThemedButton Button(engine::GameObject& p_parent, const std::string& p_name,
                               const std::string& p_caption, engine::Vec2 p_anchor, engine::Vec2 p_position,
                               engine::Vec2 p_size, std::uint32_t p_rgb,
                               float p_disableTimeAfterClick = 0.5f);

    // A gold coin of the given diameter.
    static engine::GameObject& Coin(engine::GameObject& p_parent, const std::string& p_name,
                                    engine::Vec2 p_anchor, engine::Vec2 p_position, float p_diameter);
    // A warm sun: "Rays" (to be scaled on their own) behind "Core".
    static engine::GameObject& Sun(engine::GameObject& p_parent, const std::string& p_name,
                                   engine::Vec2 p_anchor, engine::Vec2 p_position, float p_diameter);
    // The full-screen background with its soft top glow; it takes the taps that miss.
    static engine::GameObject& Background(engine::GameObject& p_parent);
};

} // namespace Tessory::Managers
