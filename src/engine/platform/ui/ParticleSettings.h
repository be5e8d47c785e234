#pragma once

#include <cstdint>
#include <vector>

#include "platform/scene/Color.h"
#include "platform/scene/Vector.h"

namespace engine {

// How a particle is drawn: a rectangle of its size, or the ellipse inside it.
enum class ParticleShape : std::uint8_t { Rectangle, Circle };

// A range the emitter draws a value from, uniformly; min == max gives a fixed value.
struct FloatRange {
    float min = 0;
    float max = 0;
};

// A number of particles emitted at once, this many seconds after Play.
struct ParticleBurst {
    float time = 0;
    int count = 0;
};

// What an emitter spawns and how its particles move, as the editor sets it. Distances are
// canvas units, times seconds, angles degrees counter-clockwise from +X, y up.
struct ParticleSettings {
    // Emission. A looping emitter emits until stopped; otherwise for `duration` seconds.
    bool looping = false;
    float duration = 1;
    float ratePerSecond = 0;
    std::vector<ParticleBurst> bursts;
    int maxParticles = 256;

    // Where particles appear, around the emitter's pivot: a box of this size (0 x 0 is the
    // pivot itself), or a ring between two radii when ringRadius.max is above 0.
    Vec2 boxSize{0, 0};
    FloatRange ringRadius{0, 0};

    // Start velocity. Radial: away from the pivot (negative speeds fly inwards); otherwise
    // along a direction drawn from `direction`.
    bool radial = false;
    FloatRange direction{0, 360};
    FloatRange speed{100, 100};

    // Motion: constant acceleration, and a drag that takes this share of the speed per second.
    Vec2 gravity{0, 0};
    float drag = 0;

    FloatRange lifetime{1, 1};

    // Look. The width and height are drawn separately unless `square`.
    FloatRange width{10, 10};
    FloatRange height{10, 10};
    bool square = true;
    // Multiplies the size from birth (1) linearly to this at death.
    float sizeAtDeath = 1;
    FloatRange startRotation{0, 0};
    FloatRange angularVelocity{0, 0};
    // Turns each particle to its direction of flight (sparks), instead of spinning it.
    bool alignToVelocity = false;
    // Confetti flutter: the drawn width swings with |cos| at this many radians per second.
    FloatRange flutter{0, 0};

    // Each particle takes one colour of the palette, multiplied over its life towards
    // `colorAtDeath`, and fades in and out over these shares of its life.
    std::vector<Color> palette{Color{1, 1, 1, 1}};
    Color colorAtDeath{1, 1, 1, 1};
    float fadeIn = 0;
    float fadeOut = 0;
    std::vector<ParticleShape> shapes{ParticleShape::Rectangle};

    // The game's effects, sized for the 1080 x 1920 canvas.
    // Paper strips raining from a line as wide as the canvas, for as long as it plays.
    static ParticleSettings Confetti();
    // One burst of hot streaks flying out and falling.
    static ParticleSettings Sparks();
    // Glowing dots drawn in from a ring to the pivot for half a second.
    static ParticleSettings Attractor();
    // Slowly turning soft rays behind an object, for as long as it plays.
    static ParticleSettings Shine();
    // One burst of coloured pieces thrown out in every direction.
    static ParticleSettings Burst();
};

} // namespace engine
