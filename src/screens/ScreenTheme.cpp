/*
 * Builds the shared pieces of the user interface as small trees of game objects: a builder creates
 * a child under the given parent, places its rectangle and adds shapes or text to it. Larger
 * pieces are put together from smaller ones, so Coins combines Panel, Coin and PlacedLabel, and a
 * change to AddImage reaches all the drawn shapes here. The code holds no state of its own;
 * callers get references or pointers into the scene tree. Judged letter tiles are the one piece
 * that registers a callback, so that they can be recoloured when the palette changes.
 */
#include "screens/ScreenTheme.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

#include "platform/scene/GameObject.h"
#include "screens/BoardPalette.h"
#include "screens/MultiTargetButton.h"
#include "screens/PaletteSwatch.h"

namespace Tessory::Managers {

using engine::GameObject;
using engine::Image;
using engine::Text;
using engine::Vec2;

namespace {

constexpr Vec2 CENTRE{0.5f, 0.5f};

// Positions are measured from the parent's centre. The alpha is set after AddImage, which gives
// the image the theme's default alpha of 1.
GameObject& Circle(GameObject& p_parent, const std::string& p_name, Vec2 p_position, float p_diameter,
                   std::uint32_t p_rgb, float p_alpha = 1) {
    GameObject& object = GameObject::Create(p_name, &p_parent);
    object.Rect().Place(CENTRE, p_position, {p_diameter, p_diameter});
    ScreenTheme::AddImage(object, p_rgb, Image::Shape::Circle).color.a = p_alpha;
    return object;
}

} // namespace

// Taps are ignored unless p_raycast is set, so decorative shapes do not take them from the object
// that should react. The image is returned so that callers can still adjust its alpha or
// raycastTarget.
Image& ScreenTheme::AddImage(GameObject& p_object, std::uint32_t p_rgb, Image::Shape p_shape, float p_radius,
                             bool p_raycast) {
    auto& image = p_object.AddComponent<Image>();
    image.color = Of(p_rgb);
    image.shape = p_shape;
    image.cornerRadius = p_radius;
    image.raycastTarget = p_raycast;
    return image;
}

GameObject& ScreenTheme::Panel(GameObject& p_parent, const std::string& p_name, Vec2 p_anchor,
                               Vec2 p_position, Vec2 p_size, std::uint32_t p_rgb, float p_radius) {
    GameObject& object = GameObject::Create(p_name, &p_parent);
    object.Rect().Place(p_anchor, p_position, p_size);
    AddImage(object, p_rgb, Image::Shape::RoundedRectangle, p_radius);
    return object;
}

ScreenTheme::CoinsPanel ScreenTheme::Coins(GameObject& p_parent, const std::string& p_labelName,
                                           Vec2 p_anchor, Vec2 p_position) {
    CoinsPanel panel;
    // A corner radius of half the height, 50 of 100, turns the panel's short ends into half
    // circles.
    panel.object =
        &Panel(p_parent, "CoinsGroup", p_anchor, p_position, COINS_SIZE, SURFACE, COINS_SIZE.y / 2);
    // With its centre 54 from the left edge and a diameter of 72, the coin covers 18 to 90 of the
    // panel's 300 units. The label after it covers 95 to 285, so the two do not overlap.
    Coin(*panel.object, "Coin", {0, 0.5f}, {54, 0}, 72);
    panel.label = &PlacedLabel(*panel.object, p_labelName, "0", FIGURE_SIZE * 0.65f, {1, 0.5f}, {-110, 0},
                               {190, 84}, TEXT);
    return panel;
}

Text& ScreenTheme::Label(GameObject& p_parent, const std::string& p_name, const std::string& p_text,
                         float p_size, std::uint32_t p_rgb, engine::TextAlignment p_alignment) {
    GameObject& object = GameObject::Create(p_name, &p_parent);
    object.Rect().Stretch();
    auto& label = object.AddComponent<Text>();
    label.text = p_text;
    label.fontSize = p_size;
    label.color = Of(p_rgb);
    label.alignment = p_alignment;
    return label;
}

// Label stretches the new child over its parent first; Place then replaces that rectangle with the
// requested one.
Text& ScreenTheme::PlacedLabel(GameObject& p_parent, const std::string& p_name, const std::string& p_text,
                               float p_size, Vec2 p_anchor, Vec2 p_position, Vec2 p_rectSize,
                               std::uint32_t p_rgb, engine::TextAlignment p_alignment) {
    Text& label = Label(p_parent, p_name, p_text, p_size, p_rgb, p_alignment);
    label.gameObject().Rect().Place(p_anchor, p_position, p_rectSize);
    return label;
}

// Creates the children from back to front, shadow, face, then caption, and puts the tap area,
// configs and button component on the parent object. Tinting therefore affects the visible parts,
// while taps belong to the whole button.
ScreenTheme::ThemedButton ScreenTheme::Button(GameObject& p_parent, const std::string& p_name,
                                              const std::string& p_caption, Vec2 p_anchor, Vec2 p_position,
                                              Vec2 p_size, std::uint32_t p_rgb,
                                              MultiTargetButtonConfigs::E_ButtonEffects p_effect,
                                              E_AudioClipType p_tapSound, float p_disableTimeAfterClick,
                                              float p_textSize) {
    ThemedButton themed;
    GameObject& object = GameObject::Create(p_name, &p_parent);
    object.Rect().Place(p_anchor, p_position, p_size);
    themed.object = &object;

    // The shadow sits a little below the face, so the button reads as raised.
    GameObject& shadow = GameObject::Create("Shadow", &object);
    shadow.Rect().Stretch();
    shadow.Rect().anchoredPosition = {0, -8};
    AddImage(shadow, BUTTON_SHADOW).color.a = BUTTON_SHADOW_ALPHA;

    GameObject& face = GameObject::Create("Face", &object);
    face.Rect().Stretch();
    // The radius is capped at half the shorter side: a button 150 high keeps the full 36, while
    // one 60 high gets 30.
    themed.image = &AddImage(face, p_rgb, Image::Shape::RoundedRectangle,
                             std::min(BUTTON_RADIUS, std::min(p_size.x, p_size.y) / 2));
    // The button's own object takes the taps over its whole rectangle.
    AddImage(object, p_rgb).color.a = 0;
    // AddImage leaves raycasting off, so it is switched on here. The image is fully transparent
    // and serves only to receive taps.
    object.GetComponent<Image>()->raycastTarget = true;

    // A button without a caption has a null label, which users of ThemedButton must allow for. The
    // child's name matters too: AdBadge finds the caption by it.
    themed.label = p_caption.empty() ? nullptr : &Label(object, "Label", p_caption, p_textSize, TEXT);
    // The configs come first, so that a click hears the button's state before the button's
    // own listeners change it.
    auto& configs = object.AddComponent<MultiTargetButtonConfigs>();
    configs.pressEffect = p_effect;
    configs.tapSound = static_cast<decltype(configs.tapSound)>(p_tapSound);
    configs.disableTimeAfterClick = p_disableTimeAfterClick;
    // Face and caption are registered as targets so that they change together; the shadow and the
    // transparent tap image are left out.
    configs.targetImageList.push_back(themed.image);
    if (themed.label != nullptr) {
        configs.targetTextList.push_back(themed.label);
    }
    themed.button = &object.AddComponent<MultiTargetButton>();
    themed.button->colors = ButtonColors();
    return themed;
}

// These colours are tints, so white leaves the face as it was drawn. Pressing darkens it slightly;
// disabling darkens it further and also makes it partly transparent.
engine::ColorBlock ScreenTheme::ButtonColors() {
    engine::ColorBlock colors;
    colors.normalColor = {1, 1, 1, 1};
    colors.highlightedColor = {1, 1, 1, 1};
    colors.pressedColor = {0.82f, 0.82f, 0.82f, 1};
    colors.selectedColor = {1, 1, 1, 1};
    colors.disabledColor = {0.55f, 0.55f, 0.55f, 0.7f};
    colors.fadeDuration = 0.1f;
    return colors;
}

// All parts are fractions of the diameter, so the coin keeps its look at any size. InnerFace
// covers the middle of Inner and leaves a ring. Because it also sits 0.02 of the diameter higher,
// the ring is thicker below than above: about 4.3 against 1.4 units on a coin of 72.
GameObject& ScreenTheme::Coin(GameObject& p_parent, const std::string& p_name, Vec2 p_anchor, Vec2 p_position,
                              float p_diameter) {
    GameObject& coin = GameObject::Create(p_name, &p_parent);
    coin.Rect().Place(p_anchor, p_position, {p_diameter, p_diameter});
    AddImage(coin, COIN_RIM, Image::Shape::Circle);
    const float d = p_diameter;
    Circle(coin, "Face", {0, d * 0.03f}, d * 0.88f, COIN_FACE);
    Circle(coin, "Inner", {0, d * 0.03f}, d * 0.62f, COIN_INNER);
    Circle(coin, "InnerFace", {0, d * 0.05f}, d * 0.54f, COIN_FACE);
    Circle(coin, "Shine", {-d * 0.2f, d * 0.22f}, d * 0.16f, COIN_SHINE, 0.9f);
    return coin;
}

// Rays is created before Core so that it lies behind it, and is a separate child so that scaling
// it leaves the core alone.
GameObject& ScreenTheme::Sun(GameObject& p_parent, const std::string& p_name, Vec2 p_anchor, Vec2 p_position,
                             float p_diameter) {
    GameObject& sun = GameObject::Create(p_name, &p_parent);
    sun.Rect().Place(p_anchor, p_position, {p_diameter, p_diameter});
    const float d = p_diameter;

    // Rays: a soft glow and a ring of dots, so the rays read without rotated shapes.
    GameObject& rays = GameObject::Create("Rays", &sun);
    // The rectangle has to hold the ring of dots: their centres lie 0.74 d out and the largest has
    // a radius of 0.08 d, so they reach 0.82 d, inside the 0.85 d half-width.
    rays.Rect().Place(CENTRE, {0, 0}, {d * 1.7f, d * 1.7f});
    // Rings of rising alpha read as a soft glow fading into the background.
    Circle(rays, "Glow", {0, 0}, d * 1.62f, SUN_GLOW, 0.06f);
    Circle(rays, "Glow2", {0, 0}, d * 1.42f, SUN_GLOW, 0.09f);
    Circle(rays, "Halo", {0, 0}, d * 1.2f, SUN_GLOW, 0.16f);
    constexpr int RAY_COUNT = 12;
    for (int i = 0; i < RAY_COUNT; ++i) {
        // The dots are spaced 30 degrees apart, starting on the right and going anticlockwise, so
        // dot 3 is at the top. Large and small dots alternate, which closes evenly only while
        // RAY_COUNT is even.
        const float angle = static_cast<float>(i) * 2.0f * std::numbers::pi_v<float> / RAY_COUNT;
        const float radius = d * 0.74f;
        Circle(rays, "Ray" + std::to_string(i), {radius * std::cos(angle), radius * std::sin(angle)},
               d * (i % 2 == 0 ? 0.16f : 0.11f), SUN_RAY);
    }

    GameObject& core = GameObject::Create("Core", &sun);
    core.Rect().Stretch();
    AddImage(core, SUN_CORE, Image::Shape::Circle);
    Circle(core, "Face", {0, d * 0.02f}, d * 0.82f, SUN_FACE);
    Circle(core, "Shine", {-d * 0.18f, d * 0.2f}, d * 0.18f, 0xFFF1C4, 0.8f);
    return sun;
}

// The border is the card's own image showing around a face inset by 4 units. The face's corner
// radius is 4 smaller as well, 44 against 48, so the border stays equally wide around the corners.
GameObject& ScreenTheme::Card(GameObject& p_parent, const std::string& p_name, Vec2 p_size, float p_offsetY) {
    GameObject& card = GameObject::Create(p_name, &p_parent);
    card.Rect().Place(CENTRE, {0, p_offsetY}, p_size);
    // Taps on the card stay on the card instead of reaching the underlay.
    AddImage(card, SURFACE_BORDER, Image::Shape::RoundedRectangle, PANEL_RADIUS, true);
    GameObject& face = GameObject::Create("Face", &card);
    face.Rect().Stretch(4);
    AddImage(face, SURFACE, Image::Shape::RoundedRectangle, PANEL_RADIUS - 4);
    return card;
}

// Expects a finished button, since the caption is looked up by name; a button without one just
// gets the tag.
GameObject& ScreenTheme::AdBadge(GameObject& p_button) {
    // The caption moves over to keep clear of the tag.
    if (GameObject* caption = p_button.Child("Label")) {
        caption->Rect().Stretch();
        caption->Rect().anchoredPosition = {-52, 0};
        // On a button 640 wide, the narrowed and shifted caption covers 20 to 516 and the badge
        // 536 to 620, leaving 20 units between them and at both ends.
        caption->Rect().sizeDelta = {-144, 0};
    }
    GameObject& badge = GameObject::Create("AdBadge", &p_button);
    badge.Rect().Place({1, 0.5f}, {-62, 0}, {84, 56});
    AddImage(badge, TEXT, Image::Shape::RoundedRectangle, 16).color.a = 0.92f;
    Label(badge, "Label", "AD", CAPTION_SIZE * 0.9f, BUTTON_REWARD);
    return badge;
}

// Makes one tile per char of p_letters, so a letter has to be a single byte. Judged tiles take
// their colours from the current palette, the others from the fixed board theme.
GameObject& ScreenTheme::Tiles(GameObject& p_parent, const std::string& p_name, const std::string& p_letters,
                               const std::string& p_states, Vec2 p_anchor, Vec2 p_position, float p_tileSize,
                               float p_gap) {
    const float count = static_cast<float>(p_letters.size());
    GameObject& row = GameObject::Create(p_name, &p_parent);
    // Gaps lie only between tiles: five tiles of 100 with a gap of 10 make a row 540 wide.
    row.Rect().Place(p_anchor, p_position, {count * p_tileSize + (count - 1) * p_gap, p_tileSize});
    const float radius = p_tileSize * 0.1f;
    for (std::size_t i = 0; i < p_letters.size(); ++i) {
        // A p_states shorter than the word is allowed; the remaining letters get empty-bordered
        // tiles.
        const char state = i < p_states.size() ? p_states[i] : ' ';
        GameObject& tile = GameObject::Create("Tile" + std::to_string(i), &row);
        // Centres the row on x = 0: in the same five-tile row the centres run from -220 to 220 in
        // steps of 110.
        const float x = (static_cast<float>(i) - (count - 1) / 2) * (p_tileSize + p_gap);
        tile.Rect().Place(CENTRE, {x, 0}, {p_tileSize, p_tileSize});
        std::uint32_t letterRgb = TEXT;
        // Stays empty for an unjudged tile, which is then drawn in the default case and skips the
        // palette code below.
        std::optional<E_LetterState> judged;
        switch (state) {
        case 'C':
            judged = E_LetterState::CorrectSpot;
            break;
        case 'I':
            judged = E_LetterState::IncorrectSpot;
            break;
        case 'N':
            judged = E_LetterState::NotInWord;
            break;
        default: {
            AddImage(tile, BoardTheme::EMPTY_BORDER, Image::Shape::RoundedRectangle, radius);
            GameObject& fill = GameObject::Create("Fill", &tile);
            // The inset leaves the border visible: on a tile of 100 it is 4 wide, with corner
            // radii of 10 outside and 7 inside.
            fill.Rect().Stretch(p_tileSize * 0.04f);
            AddImage(fill, BoardTheme::BOX_FILL, Image::Shape::RoundedRectangle, radius * 0.7f);
            break;
        }
        }
        // Created after Fill, so the letter lies above it, and before the palette callback, which
        // needs a reference to it.
        Text& letter = Label(tile, "Letter", std::string(1, p_letters[i]), p_tileSize * 0.62f, letterRgb);
        if (judged) {
            Image& image =
                AddImage(tile, BoardPalette::Current().Fill(*judged), Image::Shape::RoundedRectangle, radius);
            letter.color = Of(BoardPalette::Current().Letter(*judged));
            const E_LetterState tileState = *judged;
            // The callback holds references to the tile's image and its letter, so it must not be
            // run after the tile is destroyed. The state is captured by value, because judged ends
            // with this pass of the loop.
            PaletteSwatch::Attach(tile, [&image, &letter, tileState](const BoardPalette& p_palette) {
                image.color = Of(p_palette.Fill(tileState));
                letter.color = Of(p_palette.Letter(tileState));
            });
        }
    }
    return row;
}

GameObject& ScreenTheme::Background(GameObject& p_parent) {
    GameObject& background = GameObject::Create("Background", &p_parent);
    // A negative inset enlarges the rectangle, here by 400 units beyond the parent on all four
    // sides.
    background.Rect().Stretch(-SAFE_AREA_BLEED);
    AddImage(background, BACKGROUND, Image::Shape::Rectangle).raycastTarget = true;
    return background;
}

} // namespace Tessory::Managers
