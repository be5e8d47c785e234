/*
 * Builds scene objects for tests in one call: a canvas first, then boxes or images under it. An
 * image is a box with an Image component added, so both share the same placement rule. The
 * returned references point at objects held by the scene, and callers use them to add further
 * components.
 */
#pragma once

#include <filesystem>
#include <string>

#include "platform/io/Paths.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/GraphicRaycaster.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

// Small builders for user-interface tests: a full-screen canvas and boxes placed on it.
namespace ui_test {

// Stretching makes the canvas fill the available area, so children placed from its centre have a
// known origin. The raycaster lets pointer input find what lies on it.
inline engine::GameObject& MakeCanvas(const std::string& p_name, int p_sortOrder = 0) {
    engine::GameObject& object = engine::GameObject::Create(p_name);
    object.Rect().Stretch();
    object.AddComponent<engine::Canvas>().sortOrder = p_sortOrder;
    object.AddComponent<engine::GraphicRaycaster>();
    return object;
}

// A box of p_size canvas units centred at p_position (from the parent's centre).
inline engine::GameObject& MakeBox(engine::GameObject& p_parent, const std::string& p_name,
                                   engine::Vec2 p_position, engine::Vec2 p_size) {
    engine::GameObject& object = engine::GameObject::Create(p_name, &p_parent);
    object.Rect().Place({0.5f, 0.5f}, p_position, p_size);
    return object;
}

// Returns the component, not the object; reach the object through gameObject() to add, for
// example, a Button.
inline engine::Image& MakeImage(engine::GameObject& p_parent, const std::string& p_name,
                                engine::Vec2 p_position, engine::Vec2 p_size, engine::Color p_color,
                                engine::Image::Shape p_shape = engine::Image::Shape::Rectangle) {
    engine::Image& image = MakeBox(p_parent, p_name, p_position, p_size).AddComponent<engine::Image>();
    image.color = p_color;
    image.shape = p_shape;
    return image;
}

inline std::filesystem::path AssetsDir() {
    return engine::Paths::StreamingAssetsPath();
}

} // namespace ui_test
