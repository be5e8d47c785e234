/*
 * Emits, moves and ages particles and works out where each is drawn. Update passes the frame's
 * time to Simulate, which moves the living, drops the expired, then sends bursts and the steady
 * rate through Emit, which calls Spawn up to the cap. Both moving and spawning end in Refresh,
 * which derives the drawn look from the current settings. Nothing is born until Play has been
 * called, which Awake does on request. Random values come from the emitter's own generator, so the
 * same seed, settings and steps repeat an effect.
 */
#include "platform/ui/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/Time.h"

namespace engine {
namespace {
constexpr float DEG_TO_RAD = 3.14159265358979f / 180.0f;
constexpr float RAD_TO_DEG = 180.0f / 3.14159265358979f;
// An emitter never holds more than this, whatever its settings say.
constexpr int PARTICLE_LIMIT = 10000;
// The narrowest a fluttering strip gets, as a share of its width.
constexpr float FLUTTER_MIN_WIDTH = 0.2f;

// Emitters enter in Awake and leave in the destructor. The pointers do not own anything, and
// erasing an emitter that never entered does nothing.
std::vector<ParticleSystem*>& Registry() {
    static std::vector<ParticleSystem*> systems;
    return systems;
}

// A fixed range uses up no random number, so widening one shifts all later draws for the same
// seed.
float Draw(ParticleRandom& p_random, FloatRange p_range) {
    return p_range.min == p_range.max ? p_range.min : p_random.Range(p_range.min, p_range.max);
}

// 1 through most of a life, ramping from 0 over the first `fadeIn` and to 0 over the last
// `fadeOut` share of it.
float FadeAt(float p_life, float p_fadeIn, float p_fadeOut) {
    // With a fadeIn of 0.25 and a fadeOut of 0.4, a life of 0.1 gives 0.4 and a life of 0.8 gives
    // 0.5. Where the two ramps overlap they multiply.
    float alpha = 1;
    if (p_fadeIn > 0 && p_life < p_fadeIn) {
        alpha *= p_life / p_fadeIn;
    }
    if (p_fadeOut > 0 && p_life > 1 - p_fadeOut) {
        alpha *= std::max(0.0f, (1 - p_life) / p_fadeOut);
    }
    return alpha;
}

// The drawn size, colour and turn from the simulation state.
void Refresh(Particle& p_particle, const ParticleSettings& p_settings) {
    // A lifetime of 0 counts as fully lived, which avoids dividing by it.
    const float life =
        p_particle.lifetime > 0 ? std::clamp(p_particle.age / p_particle.lifetime, 0.0f, 1.0f) : 1;
    const float grow = Lerp(1.0f, p_settings.sizeAtDeath, life);
    p_particle.size = p_particle.startSize * grow;
    if (p_particle.flutterSpeed != 0) {
        // The width swings between a fifth and all of it: a strip 20 wide goes between 4 and 20
        // and never vanishes edge-on.
        p_particle.size.x *=
            FLUTTER_MIN_WIDTH + (1 - FLUTTER_MIN_WIDTH) * std::fabs(std::cos(p_particle.flutterPhase));
    }
    p_particle.color = p_particle.startColor * Lerp(Color{1, 1, 1, 1}, p_settings.colorAtDeath, life);
    p_particle.color.a *= FadeAt(life, p_settings.fadeIn, p_settings.fadeOut);
    // A particle at rest has no direction of flight, so it keeps the turn it had.
    if (p_settings.alignToVelocity && (p_particle.velocity.x != 0 || p_particle.velocity.y != 0)) {
        p_particle.rotation = std::atan2(p_particle.velocity.y, p_particle.velocity.x) * RAD_TO_DEG;
    }
}
} // namespace

ParticleSystem::ParticleSystem() : ParticleSystem(ParticleSettings{}) {}

ParticleSystem::ParticleSystem(ParticleSettings p_settings) : settings(std::move(p_settings)) {
    // Particles are decoration: taps go through them.
    raycastTarget = false;
    // Different emitters differ unless a test seeds them.
    static std::uint64_t s_seedCounter = 0;
    // Seeds run 1, 2, 3 in order of construction.
    _random.Seed(++s_seedCounter);
}

ParticleSystem::~ParticleSystem() {
    std::erase(Registry(), this);
}

void ParticleSystem::Awake() {
    Registry().push_back(this);
    if (playOnAwake) {
        Play();
    }
}

void ParticleSystem::Play() {
    if (_emitting) {
        return;
    }
    // Particles left from an earlier run stay alive; only the clock and the fraction owed start
    // again.
    _emitting = true;
    _playTime = 0;
    _emitCarry = 0;
}

void ParticleSystem::Stop() {
    _emitting = false;
}

void ParticleSystem::Clear() {
    _particles.clear();
}

void ParticleSystem::Update() {
    // A gap in the frames means the object was switched off: what was in flight is gone.
    const std::int64_t frame = Time::frameCount();
    // After frame 10, frame 11 continues and frame 12 clears. Before the first update the value is
    // -1, so particles made by earlier Simulate calls are kept.
    if (_lastFrame >= 0 && frame > _lastFrame + 1) {
        Clear();
    }
    _lastFrame = frame;
    Simulate(Time::deltaTime());
}

void ParticleSystem::Simulate(float p_deltaTime) {
    // Negative, infinite and NaN steps become 0, so ages and the play clock cannot run backwards
    // or be spoilt.
    const float dt = std::isfinite(p_deltaTime) ? std::max(0.0f, p_deltaTime) : 0.0f;
    const ParticleSettings& s = settings;

    // Move what lives; particles born this step start at their spawn point.
    const float dragFactor = s.drag > 0 ? std::max(0.0f, 1 - s.drag * dt) : 1.0f;
    for (Particle& p : _particles) {
        p.age += dt;
        const Vec2 before = p.velocity;
        p.velocity = (p.velocity + s.gravity * dt) * dragFactor;
        // The mean of the two speeds keeps a fall under gravity exact.
        p.position = p.position + (before + p.velocity) * (0.5f * dt);
        p.rotation += p.angularVelocity * dt;
        p.flutterPhase += p.flutterSpeed * dt;
        Refresh(p, s);
    }
    // Done before emitting, so the places of the dead are free for this step's births.
    std::erase_if(_particles, [](const Particle& p) { return p.age >= p.lifetime; });

    if (!_emitting) {
        return;
    }
    const float from = _playTime;
    const float to = _playTime + dt;
    // Bursts fire once per Play, in the step that reaches their time.
    for (const ParticleBurst& burst : s.bursts) {
        const float at = std::max(0.0f, burst.time);
        // The start counts and the end does not, so a burst exactly on the border of two steps
        // fires in the second one alone. A step of 0 fires none.
        if (at >= from && at < to && (s.looping || at < s.duration)) {
            Emit(burst.count);
        }
    }
    const float emitEnd = s.looping ? to : std::min(to, s.duration);
    if (s.ratePerSecond > 0 && emitEnd > from) {
        // The fraction is carried over: 70 per second at 1/60 s owes about 1.17, so one is born
        // and 0.17 waits for the next step.
        _emitCarry += s.ratePerSecond * (emitEnd - from);
        const int count = static_cast<int>(_emitCarry);
        _emitCarry -= static_cast<float>(count);
        Emit(count);
    }
    _playTime = to;
    if (!s.looping && _playTime >= s.duration) {
        _emitting = false;
    }
}

void ParticleSystem::Emit(int p_count) {
    const int limit = std::clamp(settings.maxParticles, 0, PARTICLE_LIMIT);
    // Negative when maxParticles was lowered below the number alive; nothing is born then until
    // enough have died.
    const int room = limit - static_cast<int>(_particles.size());
    const int count = std::min(p_count, room);
    if (count <= 0) {
        return;
    }
    // Reserves the whole cap at once, so spawning up to it does not reallocate again.
    _particles.reserve(static_cast<std::size_t>(limit));
    for (int i = 0; i < count; ++i) {
        Spawn();
    }
}

// The order of the draws below is part of the result: moving one changes what a given seed
// produces.
void ParticleSystem::Spawn() {
    const ParticleSettings& s = settings;
    Particle p;
    if (s.ringRadius.max > 0) {
        const float angle = _random.Range(0, 360) * DEG_TO_RAD;
        const float radius = Draw(_random, s.ringRadius);
        p.position = Vec2{std::cos(angle), std::sin(angle)} * radius;
    } else if (s.boxSize.x != 0 || s.boxSize.y != 0) {
        p.position = {_random.Range(-0.5f, 0.5f) * s.boxSize.x, _random.Range(-0.5f, 0.5f) * s.boxSize.y};
    }

    const float speed = Draw(_random, s.speed);
    const float length = p.position.Length();
    Vec2 direction;
    // At the pivot there is no outward direction and the division would blow up, so such a
    // particle takes an angle from the direction range.
    if (s.radial && length > 1e-4f) {
        direction = p.position * (1 / length);
    } else {
        const float angle = Draw(_random, s.direction) * DEG_TO_RAD;
        direction = {std::cos(angle), std::sin(angle)};
    }
    p.velocity = direction * speed;

    p.lifetime = Draw(_random, s.lifetime);
    const float width = Draw(_random, s.width);
    p.startSize = {width, s.square ? width : Draw(_random, s.height)};
    p.rotation = Draw(_random, s.startRotation);
    p.angularVelocity = Draw(_random, s.angularVelocity);
    p.flutterSpeed = Draw(_random, s.flutter);
    // A random starting phase keeps the strips from swinging in step.
    p.flutterPhase = p.flutterSpeed != 0 ? _random.Range(0, 6.2831853f) : 0;
    p.startColor =
        s.palette.empty() ? Color{} : s.palette[_random.Index(static_cast<std::uint32_t>(s.palette.size()))];
    p.shape = s.shapes.empty() ? ParticleShape::Rectangle
                               : s.shapes[_random.Index(static_cast<std::uint32_t>(s.shapes.size()))];
    // A newborn is not moved in this step, so its drawn size and colour have to be set here.
    Refresh(p, s);
    _particles.push_back(p);
}

Rect ParticleSystem::ParticleCanvasRect(const Particle& p_particle, Vec2 p_canvasPivot, Vec2 p_canvasScale) {
    const Vec2 centre{p_canvasPivot.x + p_particle.position.x * p_canvasScale.x,
                      p_canvasPivot.y + p_particle.position.y * p_canvasScale.y};
    // A mirrored, negative scale flips the position above but must not give a negative size.
    const float width = p_particle.size.x * std::fabs(p_canvasScale.x);
    const float height = p_particle.size.y * std::fabs(p_canvasScale.y);
    return {centre.x - width / 2, centre.y - height / 2, width, height};
}

bool ParticleSystem::AnyAlive() {
    return std::any_of(Registry().begin(), Registry().end(), [](const ParticleSystem* p_system) {
        return p_system->IsAlive() && p_system->IsActiveAndEnabled();
    });
}

} // namespace engine
