#pragma once

#include <cstdint>
#include <string>

#include "audio/E_AudioClipType.h"
#include "platform/scene/Color.h"
#include "platform/scene/Vector.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "screens/BoardTheme.h"
#include "screens/MultiTargetButtonConfigs.h"
#include "screens/ScreenBuilder.h"

class MultiTargetButton;

namespace engine {
class GameObject;
} // namespace engine

namespace Tessory::Managers {

// The look every screen shares: the board's dark palette, extended with a gold coin, a warm
// sun for the intelligence score, a gift, panels and buttons. Sizes are canvas units of the
// 1080x1920 reference canvas.
struct ScreenTheme {
    // Surfaces.
    static constexpr std::uint32_t BACKGROUND = BoardTheme::BACKGROUND;
    static constexpr std::uint32_t SURFACE = 0x1F2024;        // cards and pop-up panels
    static constexpr std::uint32_t SURFACE_RAISED = 0x2B2C31; // inner panels, bar tracks
    static constexpr std::uint32_t SURFACE_BORDER = 0x3A3A3C;
    static constexpr std::uint32_t UNDERLAY = 0x000000;
    static constexpr float UNDERLAY_ALPHA = 0.72f;

    // Type.
    static constexpr std::uint32_t TEXT = BoardTheme::LIGHT_LETTER;
    static constexpr std::uint32_t TEXT_MUTED = 0xA9AAB0;
    static constexpr std::uint32_t TEXT_ON_LIGHT = BoardTheme::DARK_LETTER;

    // The three result colours are the board's own: they must read the same everywhere.
    static constexpr std::uint32_t RESULT_CORRECT = BoardTheme::CORRECT_SPOT;
    static constexpr std::uint32_t RESULT_ELSEWHERE = BoardTheme::INCORRECT_SPOT;
    static constexpr std::uint32_t RESULT_ABSENT = BoardTheme::NOT_IN_WORD;

    // Buttons: go (green), neutral (grey), reward/ad (blue, told from green and amber by
    // lightness and hue alike), warning (red-brown).
    static constexpr std::uint32_t BUTTON_PRIMARY = BoardTheme::CORRECT_SPOT;
    static constexpr std::uint32_t BUTTON_NEUTRAL = BoardTheme::BUTTON;
    static constexpr std::uint32_t BUTTON_REWARD = 0x2F6FD0;
    static constexpr std::uint32_t BUTTON_WARNING = BoardTheme::NOT_A_WORD;
    static constexpr std::uint32_t BUTTON_SHADOW = 0x000000;
    static constexpr float BUTTON_SHADOW_ALPHA = 0.35f;

    // The coin.
    static constexpr std::uint32_t COIN_RIM = 0xB87A0E;
    static constexpr std::uint32_t COIN_FACE = 0xF5C02A;
    static constexpr std::uint32_t COIN_INNER = 0xE0A61C;
    static constexpr std::uint32_t COIN_SHINE = 0xFFE79A;

    // The sun of the intelligence score.
    static constexpr std::uint32_t SUN_GLOW = 0xFF9A1F;
    static constexpr std::uint32_t SUN_CORE = 0xFFB526;
    static constexpr std::uint32_t SUN_FACE = 0xFFD154;
    static constexpr std::uint32_t SUN_RAY = 0xFFC23A;

    // The chapter gift and progress bar.
    static constexpr std::uint32_t GIFT_BOX = 0xC9463D;
    static constexpr std::uint32_t GIFT_LID = 0xE0574C;
    static constexpr std::uint32_t GIFT_RIBBON = COIN_FACE;
    static constexpr std::uint32_t BAR_TRACK = SURFACE_RAISED;
    static constexpr std::uint32_t BAR_FILL = BoardTheme::CORRECT_SPOT;

    // Font sizes.
    static constexpr float TITLE_SIZE = 96;
    static constexpr float HEADING_SIZE = 72;
    static constexpr float FIGURE_SIZE = 80;
    static constexpr float BUTTON_TEXT_SIZE = 58;
    static constexpr float BODY_SIZE = 46;
    static constexpr float CAPTION_SIZE = 36;

    // Shapes and layout.
    static constexpr float PANEL_RADIUS = 48;
    static constexpr float BUTTON_RADIUS = 36;
    static constexpr float BUTTON_HEIGHT = 150;
    static constexpr float WIDE_BUTTON_WIDTH = 640;
    static constexpr float ICON_BUTTON_SIZE = 120;
    // Kept free at the bottom of every screen for the banner advertisement.
    static constexpr float BANNER_HEIGHT = 168;
    // How far full-screen backgrounds and underlays reach past their screen, so that they
    // also cover what the safe area leaves out (notches, rounded corners).
    static constexpr float SAFE_AREA_BLEED = 400;
    // Kept free at the top for a status bar when no safe area is reported.
    static constexpr float TOP_MARGIN = 40;
    // The coins counter: one size, in the same place on every screen, its centre this far
    // from the screen's top-right corner.
    static constexpr engine::Vec2 COINS_SIZE{300, 100};
    static constexpr engine::Vec2 COINS_FROM_TOP_RIGHT{-190, -100};

    // The settings switches.
    static constexpr std::uint32_t TOGGLE_ON = BoardTheme::CORRECT_SPOT;
    static constexpr std::uint32_t TOGGLE_OFF = SURFACE_BORDER;
    static constexpr float TOGGLE_WIDTH = 170;
    static constexpr float TOGGLE_HEIGHT = 90;
    static constexpr float TOGGLE_KNOB_X = 40;

    // Canvas sort orders: each screen's is in ScreenRegistry.
    // Messages over everything, pop-ups included.
    static constexpr int SORT_TOAST = 90;

    // The toast: dark on light, so it stands out over the board and over any backdrop.
    static constexpr std::uint32_t TOAST_BACKGROUND = 0xF8F8F8;
    static constexpr std::uint32_t TOAST_TEXT = 0x141414;

    static engine::Color Of(std::uint32_t p_rgb, float p_alpha = 1.0f) {
        return BoardTheme::Of(p_rgb, p_alpha);
    }

    // A drawn shape on p_object.
    static engine::Image& AddImage(engine::GameObject& p_object, std::uint32_t p_rgb,
                                   engine::Image::Shape p_shape = engine::Image::Shape::RoundedRectangle,
                                   float p_radius = BUTTON_RADIUS, bool p_raycast = false);
    // A child filled by a shape, placed at p_anchor.
    static engine::GameObject& Panel(engine::GameObject& p_parent, const std::string& p_name,
                                     engine::Vec2 p_anchor, engine::Vec2 p_position, engine::Vec2 p_size,
                                     std::uint32_t p_rgb, float p_radius = PANEL_RADIUS);
    // A label on a child stretched over p_parent.
    static engine::Text& Label(engine::GameObject& p_parent, const std::string& p_name,
                               const std::string& p_text, float p_size, std::uint32_t p_rgb = TEXT,
                               engine::TextAlignment p_alignment = engine::TextAlignment::MiddleCenter);
    // A label on a child placed at p_anchor.
    static engine::Text& PlacedLabel(engine::GameObject& p_parent, const std::string& p_name,
                                     const std::string& p_text, float p_size, engine::Vec2 p_anchor,
                                     engine::Vec2 p_position, engine::Vec2 p_rectSize,
                                     std::uint32_t p_rgb = TEXT,
                                     engine::TextAlignment p_alignment = engine::TextAlignment::MiddleCenter);

    // A rounded button with a drop shadow and a caption, named after its operation.
    struct ThemedButton {
        engine::GameObject* object = nullptr;
        MultiTargetButton* button = nullptr;
        engine::Image* image = nullptr;
        engine::Text* label = nullptr;
    };
    static ThemedButton Button(engine::GameObject& p_parent, const std::string& p_name,
                               const std::string& p_caption, engine::Vec2 p_anchor, engine::Vec2 p_position,
                               engine::Vec2 p_size, std::uint32_t p_rgb,
                               MultiTargetButtonConfigs::E_ButtonEffects p_effect =
                                   MultiTargetButtonConfigs::E_ButtonEffects::Pressed,
                               E_AudioClipType p_tapSound = E_AudioClipType::Click,
                               float p_disableTimeAfterClick = 0.5f, float p_textSize = BUTTON_TEXT_SIZE);

    // The coins counter's panel ("CoinsGroup": a coin, then the figure in a label named
    // p_labelName) centred at p_position from p_anchor of p_parent.
    struct CoinsPanel {
        engine::GameObject* object = nullptr;
        engine::Text* label = nullptr;
    };
    static CoinsPanel Coins(engine::GameObject& p_parent, const std::string& p_labelName,
                            engine::Vec2 p_anchor, engine::Vec2 p_position);

    // A gold coin of the given diameter (rim, face, inner ring, shine).
    static engine::GameObject& Coin(engine::GameObject& p_parent, const std::string& p_name,
                                    engine::Vec2 p_anchor, engine::Vec2 p_position, float p_diameter);

    // A warm sun: "Rays" (a glow and a ring of dots, meant to be scaled on their own) behind
    // "Core". Returns the sun's root; its child "Rays" is the rays' rectangle.
    static engine::GameObject& Sun(engine::GameObject& p_parent, const std::string& p_name,
                                   engine::Vec2 p_anchor, engine::Vec2 p_position, float p_diameter);

    // A pop-up card: a bordered surface panel centred on p_parent, lifted by p_offsetY.
    static engine::GameObject& Card(engine::GameObject& p_parent, const std::string& p_name,
                                    engine::Vec2 p_size, float p_offsetY = 0);

    // A small "AD" tag on the right end of a button that plays a rewarded ad.
    static engine::GameObject& AdBadge(engine::GameObject& p_button);

    // A row of letter tiles in the board's colours, "Tile0".."TileN" left to right. p_states
    // gives one code a letter: 'C' right place, 'I' in the word elsewhere, 'N' not in the
    // word, anything else an empty-bordered tile.
    static engine::GameObject& Tiles(engine::GameObject& p_parent, const std::string& p_name,
                                     const std::string& p_letters, const std::string& p_states,
                                     engine::Vec2 p_anchor, engine::Vec2 p_position, float p_tileSize,
                                     float p_gap);

    // The full-screen background of a Full screen; it takes the taps nothing else takes.
    static engine::GameObject& Background(engine::GameObject& p_parent);

    // The state colours of every themed button: tints over the face's own colour.
    static engine::ColorBlock ButtonColors();

    // A pop-up screen over the one beneath, as its ScreenRegistry entry says, with the theme's
    // dark backdrop reaching past the safe area so that a notch never shows the game through it.
    template <typename TScreen>
    static TScreen& Popup(E_ScreenName p_name, engine::GameObject& p_parent) {
        TScreen& screen = ScreenBuilder::Create<TScreen>(p_name, &p_parent, Of(UNDERLAY, UNDERLAY_ALPHA));
        if (screen.darkUnderlayGameObject != nullptr) {
            screen.darkUnderlayGameObject->Rect().Stretch(-SAFE_AREA_BLEED);
        }
        return screen;
    }
};

} // namespace Tessory::Managers
