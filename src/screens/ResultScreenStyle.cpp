/*
 * Builds the drawn pieces of a screen, such as labels, buttons, a coin, a sun and a backdrop, as
 * small trees of game objects made of plain coloured shapes. Colours go through Of, and shapes
 * through AddImage, which Panel wraps with a placed child and Circle narrows to a centred disc.
 * The functions keep no state between calls: each attaches its new objects to the given parent and
 * returns references or pointers for the caller to wire up. Creation order matters within a piece,
 * because later siblings are meant to cover earlier ones.
 */
#include "screens/ResultScreenStyle.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/BoardWidgets.h"
#include "platform/GameObject.h"
#include "screens/MultiTargetButton.h"

namespace Tessory::Managers {

using engine::GameObject;
using engine::Image;
using engine::Vec2;

namespace {
constexpr Vec2 CENTRE{0.5f, 0.5f};

// Panel takes no opacity, so the alpha is set afterwards on the Image that Panel has just added.
// The position is relative to the parent's centre.
GameObject& Circle(GameObject& p_parent, const std::string& p_name, Vec2 p_position, float p_diameter,
                   std::uint32_t p_rgb, float p_alpha = 1) {
    GameObject& object = ResultScreenStyle::Panel(p_parent, p_name, CENTRE, p_position,
                                                  {p_diameter, p_diameter}, p_rgb, 0, Image::Shape::Circle);
    object.GetComponent<Image>()->color.a = p_alpha;
    return object;
}
} // namespace

// Taps are off unless asked for, so decoration laid over a button or the background does not catch
// them.
Image& ResultScreenStyle::AddImage(GameObject& p_object, std::uint32_t p_rgb, Image::Shape p_shape,
                                   float p_radius, bool p_raycast) {
    auto& image = p_object.AddComponent<Image>();
    image.color = Of(p_rgb);
    image.shape = p_shape;
    image.cornerRadius = p_radius;
    image.raycastTarget = p_raycast;
    return image;
}

GameObject& ResultScreenStyle::Panel(GameObject& p_parent, const std::string& p_name, Vec2 p_anchor,
                                     Vec2 p_position, Vec2 p_size, std::uint32_t p_rgb, float p_radius,
                                     Image::Shape p_shape) {
    GameObject& object = GameObject::Create(p_name, &p_parent);
    object.Rect().Place(p_anchor, p_position, p_size);
    AddImage(object, p_rgb, p_shape, p_radius);
    return object;
}

engine::Text& ResultScreenStyle::PlacedLabel(GameObject& p_parent, const std::string& p_name,
                                             const std::string& p_text, float p_size, Vec2 p_anchor,
                                             Vec2 p_position, Vec2 p_rectSize, std::uint32_t p_rgb) {
    GameObject& object = GameObject::Create(p_name, &p_parent);
    object.Rect().Place(p_anchor, p_position, p_rectSize);
    auto& label = object.AddComponent<engine::Text>();
    label.text = p_text;
    label.fontSize = p_size;
    label.color = Of(p_rgb);
    return label;
}

// The root object holds the tap area, while the visible parts are children stacked as shadow,
// face, then label.
ResultScreenStyle::ThemedButton ResultScreenStyle::Button(GameObject& p_parent, const std::string& p_name,
                                                          const std::string& p_caption, Vec2 p_anchor,
                                                          Vec2 p_position, Vec2 p_size, std::uint32_t p_rgb,
                                                          float p_disableTimeAfterClick) {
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
    // The radius stops at half the shorter side: a 640 by 150 button keeps 36, while one 50 high
    // gets 25 and has fully round ends.
    themed.image = &AddImage(face, p_rgb, Image::Shape::RoundedRectangle,
                             std::min(BUTTON_RADIUS, std::min(p_size.x, p_size.y) / 2));
    // The button's own object takes the taps over its whole rectangle.
    AddImage(object, p_rgb, Image::Shape::Rectangle, 0, true).color.a = 0;

    // With an empty caption no text object is made and the returned label stays null, so callers
    // must check it before use.
    if (!p_caption.empty()) {
        themed.label = &PlacedLabel(object, "Label", p_caption, BUTTON_TEXT_SIZE, CENTRE, {0, 0}, p_size);
    }
    // The visible face is handed over as the button's image, not the transparent one on the root.
    themed.button = &BoardWidgets::MakeButton(object, themed.image, themed.label,
                                              MultiTargetButtonConfigs::E_ButtonEffects::Pressed,
                                              TAP_SOUND_CLICK, p_disableTimeAfterClick);
    return themed;
}

// Each disc is smaller than the one before and nudged up, which thickens the lower edges like
// relief. At diameter 100 the face is 88 wide and raised 3, leaving 9 of rim below it but 3 above.
GameObject& ResultScreenStyle::Coin(GameObject& p_parent, const std::string& p_name, Vec2 p_anchor,
                                    Vec2 p_position, float p_diameter) {
    GameObject& coin = Panel(p_parent, p_name, p_anchor, p_position, {p_diameter, p_diameter}, COIN_RIM, 0,
                             Image::Shape::Circle);
    const float d = p_diameter;
    Circle(coin, "Face", {0, d * 0.03f}, d * 0.88f, COIN_FACE);
    Circle(coin, "Inner", {0, d * 0.03f}, d * 0.62f, COIN_INNER);
    Circle(coin, "InnerFace", {0, d * 0.05f}, d * 0.54f, COIN_FACE);
    Circle(coin, "Shine", {-d * 0.2f, d * 0.22f}, d * 0.16f, COIN_SHINE, 0.9f);
    return coin;
}

GameObject& ResultScreenStyle::Sun(GameObject& p_parent, const std::string& p_name, Vec2 p_anchor,
                                   Vec2 p_position, float p_diameter) {
    GameObject& sun = GameObject::Create(p_name, &p_parent);
    sun.Rect().Place(p_anchor, p_position, {p_diameter, p_diameter});
    const float d = p_diameter;

    // Rays: a soft glow and a ring of dots, so the rays read without rotated shapes.
    GameObject& rays = GameObject::Create("Rays", &sun);
    // Wide enough for the dots: at diameter 300 the farthest reaches 222 + 24 = 246 from the
    // centre, within the half width of 255.
    rays.Rect().Place(CENTRE, {0, 0}, {d * 1.7f, d * 1.7f});
    Circle(rays, "Glow", {0, 0}, d * 1.45f, SUN_GLOW, 0.22f);
    Circle(rays, "Halo", {0, 0}, d * 1.15f, SUN_GLOW, 0.35f);
    constexpr int RAY_COUNT = 12;
    for (int i = 0; i < RAY_COUNT; ++i) {
        // Steps of 30 degrees, starting at the right; index 3 lands at the top.
        const float angle = static_cast<float>(i) * 2.0f * std::numbers::pi_v<float> / RAY_COUNT;
        const float radius = d * 0.74f;
        // Large and small dots alternate, and the even count keeps that pattern unbroken where the
        // last dot meets the first.
        Circle(rays, "Ray" + std::to_string(i), {radius * std::cos(angle), radius * std::sin(angle)},
               d * (i % 2 == 0 ? 0.16f : 0.11f), SUN_RAY);
    }

    // A sibling of the rays rather than their child, so scaling the rays leaves the disc's size
    // alone. Made after them to cover the middle of the glow.
    GameObject& core = GameObject::Create("Core", &sun);
    core.Rect().Stretch();
    AddImage(core, SUN_CORE, Image::Shape::Circle);
    Circle(core, "Face", {0, d * 0.02f}, d * 0.82f, SUN_FACE);
    Circle(core, "Shine", {-d * 0.18f, d * 0.2f}, d * 0.18f, 0xFFF1C4, 0.8f);
    return sun;
}

GameObject& ResultScreenStyle::Background(GameObject& p_parent) {
    GameObject& background = GameObject::Create("Background", &p_parent);
    background.Rect().Stretch();
    // Unlike the glow added next, this image accepts taps.
    AddImage(background, BACKGROUND, Image::Shape::Rectangle, 0, true);
    Panel(background, "Glow", {0.5f, 1}, {0, -260}, {1500, 900}, BACKGROUND_GLOW, 0, Image::Shape::Circle);
    return background;
}

} // namespace Tessory::Managers
