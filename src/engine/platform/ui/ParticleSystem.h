#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/scene/RectTransform.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/ParticleRandom.h"
#include "platform/ui/ParticleSettings.h"

namespace engine {

// One live particle. The first six fields are what is drawn; the rest is simulation state.
struct Particle {
    // Centre, from the emitter's pivot, in the emitter's own (unscaled) canvas units.
    Vec2 position;
    // Width and height as drawn now, unscaled canvas units.
    Vec2 size;
    // Degrees counter-clockwise about the centre.
    float rotation = 0;
    // As drawn now, alpha included; the emitter's own colour and fade groups multiply it.
    Color color;
    ParticleShape shape = ParticleShape::Rectangle;
    Vec2 velocity;

    float age = 0;
    float lifetime = 1;
    Vec2 startSize;
    Color startColor;
    float angularVelocity = 0;
    float flutterPhase = 0;
    float flutterSpeed = 0;
};

// A small CPU particle emitter drawn with the user interface. Particles live in the
// emitter's space, so they move and scale with it. Switching the object off freezes it, and
// the live particles are dropped when it comes back on.
//
// Drawing: for each particle of Particles(), with the emitter's canvas pivot P, canvas scale
// S (RectTransform::CanvasPivot / CanvasScale, or the renderer's node) and rotation R:
//   rect   = ParticleCanvasRect(particle, P, S)
//   turn   = R, then Affine::Rotation(particle.rotation, rect centre)
//   colour = particle.color * DrawnColor(), alpha times the fade groups above
//   shape  = rectangle or circle (the ellipse filling the rectangle)
class ParticleSystem : public Graphic {
public:
    ParticleSystem();
    explicit ParticleSystem(ParticleSettings p_settings);
    ~ParticleSystem() override;

    ParticleSettings settings;
    // Starts emitting on the first frame.
    bool playOnAwake = false;

    // Starts emitting from the beginning (bursts again); nothing when already emitting.
    void Play();
    // Stops emitting; live particles finish their lives.
    void Stop();
    // Drops every live particle.
    void Clear();

    bool IsEmitting() const { return _emitting; }
    // Emitting, or particles still alive.
    bool IsAlive() const { return _emitting || !_particles.empty(); }
    std::span<const Particle> Particles() const { return _particles; }
    std::size_t ParticleCount() const { return _particles.size(); }
    // Seconds since Play.

    // Same seed and frames, same particles.
    void SetSeed(std::uint64_t p_seed) { _random.Seed(p_seed); }

    // Advances by p_deltaTime seconds, as a frame does; public for tools and benchmarks.
    void Simulate(float p_deltaTime);

    // Where a particle is drawn, in canvas units, given the emitter's canvas pivot and scale.
    static Rect ParticleCanvasRect(const Particle& p_particle, Vec2 p_canvasPivot, Vec2 p_canvasScale);

    // True while any emitter on an active object is alive: the frame loop keeps drawing then.
    static bool AnyAlive();

private:
    void Awake() override;
    void Update() override;

    void Emit(int p_count);
    void Spawn();

    std::vector<Particle> _particles;
    ParticleRandom _random;
    bool _emitting = false;
    float _playTime = 0;
    float _emitCarry = 0;
    std::int64_t _lastFrame = -1;
};

} // namespace engine
