#pragma once

#include "platform/scene/Component.h"
#include "platform/scene/Letterbox.h"
#include "platform/scene/Vector.h"

namespace engine {

// Scales a canvas of the reference resolution into the window. The canvas keeps the
// reference width; its height follows the output's shape from the reference's own (16:9)
// up to MAX_ASPECT (22:9), so tall phones are filled. Outside that range it is letterboxed.
class CanvasScaler : public Component {
public:
    static constexpr Vec2 REFERENCE{1080, 1920};
    // Height over width of the tallest canvas.
    static constexpr float MAX_ASPECT = 22.0f / 9.0f;

    Vec2 referenceResolution = REFERENCE;

    // The canvas for an output of that many pixels.
    static Vec2 CanvasSize(int p_pixelWidth, int p_pixelHeight, Vec2 p_reference = REFERENCE);
    // Makes the canvas root and the game's Screen follow an output of that many pixels;
    // returns where the canvas sits in it.
    static Letterbox FollowOutput(int p_pixelWidth, int p_pixelHeight);
    // Back to the reference canvas on a reference-sized screen.
    static void Reset();
};

} // namespace engine
