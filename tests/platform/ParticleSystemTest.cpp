/*
 * Drives ParticleSystem through fixed steps and compares particle counts, motion, colour and
 * lifetime with values worked out by hand. Most tests start from a single predictable particle,
 * change the few settings they are about, and then advance time either with whole engine frames or
 * with Simulate and a step of their own. The first step after Play only gives birth to the
 * particles of a burst at 0 s, at age 0, and later steps move and age them. The last test runs the
 * ready-made effects and checks their overall look instead of exact numbers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "platform/scene/GameObject.h"
#include "platform/ui/ParticleSettings.h"
#include "platform/ui/ParticleSystem.h"
#include "support/EngineTest.h"

using namespace engine;

namespace {

// One particle straight along +X, nothing random, living for ever.
ParticleSettings OneParticle() {
    ParticleSettings s;
    // A burst is a time in seconds and a count, here one particle at 0 s.
    s.bursts = {{0, 1}};
    s.duration = 1;
    // Ranges with equal ends leave nothing to the random generator, so the seed does not matter
    // for this particle.
    s.direction = {0, 0};
    s.speed = {100, 100};
    s.lifetime = {100, 100};
    s.width = {10, 10};
    return s;
}

class ParticleSystemTest : public fivefold_test::EngineTest {
protected:
    // Each call makes a new object, so a test can have several systems. The fixed default seed
    // makes effects with random ranges repeat from run to run.
    ParticleSystem& Make(ParticleSettings p_settings, std::uint64_t p_seed = 7) {
        GameObject& object = GameObject::Create("Effect");
        ParticleSystem& system = object.AddComponent<ParticleSystem>(std::move(p_settings));
        system.SetSeed(p_seed);
        return system;
    }
};

TEST_F(ParticleSystemTest, AParticleFallsExactlyUnderGravity) {
    ParticleSettings s = OneParticle();
    s.gravity = {0, -200};
    ParticleSystem& system = Make(s);
    system.Play();
    Frames(1); // the burst appears at the pivot
    ASSERT_EQ(system.ParticleCount(), 1u);
    EXPECT_EQ(system.Particles()[0].position, (Vec2{0, 0}));
    // Sixty frames are one second. Adding up velocity times step alone would miss the target: with
    // the velocity updated first, y would end at -200 * 1830 / 3600 = -101.67, far outside the
    // tolerance, so each step has to include the half g t^2 part.
    Frames(60);
    const Particle& p = system.Particles()[0];
    // x = v t, y = g t^2 / 2 after one second of flight.
    EXPECT_NEAR(p.position.x, 100, 1e-2);
    EXPECT_NEAR(p.position.y, -100, 1e-2);
    EXPECT_NEAR(p.velocity.y, -200, 1e-2);
}

TEST_F(ParticleSystemTest, DragSlowsAndAlignedStreaksPointAlongTheirFlight) {
    ParticleSettings s = OneParticle();
    s.drag = 2;
    s.gravity = {0, -300};
    s.alignToVelocity = true;
    ParticleSystem& system = Make(s);
    system.Play();
    // Two steps are needed: the first one only creates the particle, the second applies gravity
    // (-300 * 0.1 = -30) and then drag (1 - 2 * 0.1 = 0.8).
    system.Simulate(0.1f);
    system.Simulate(0.1f);
    const Particle& p = system.Particles()[0];
    // (100, 0) + (0, -30), then 20% off: (80, -24).
    EXPECT_NEAR(p.velocity.x, 80, 1e-3);
    EXPECT_NEAR(p.velocity.y, -24, 1e-3);
    // Rotation is in degrees, here about -16.7, and follows the velocity after drag.
    EXPECT_NEAR(p.rotation, std::atan2(-24.0f, 80.0f) * 180 / 3.14159265f, 1e-3);
}

TEST_F(ParticleSystemTest, SizeColourAndAlphaFollowTheLife) {
    ParticleSettings s = OneParticle();
    s.lifetime = {1, 1};
    s.width = {20, 20};
    s.sizeAtDeath = 0;
    s.palette = {Color{1, 0.5f, 0.2f, 0.8f}};
    // The colour at death is a tint multiplied into the palette colour, fading in from white. Red
    // goes from 1 to 0, while green stays at 0.5 * 1 instead of rising to 1.
    s.colorAtDeath = Color{0, 1, 1, 1};
    s.fadeIn = 0.25f;
    s.fadeOut = 0.5f;
    ParticleSystem& system = Make(s);
    system.Play();
    system.Simulate(0.125f); // born, age 0: faded in from 0
    EXPECT_FLOAT_EQ(system.Particles()[0].color.a, 0);
    EXPECT_EQ(system.Particles()[0].size, (Vec2{20, 20}));

    // With a lifetime of 1 s, age and fraction of life are the same number. At 0.125 the size is
    // 20 * (1 - 0.125) = 17.5 and the fade-in, a quarter of the life long, is half done.
    const struct {
        float age, size, red, green, alpha;
    } samples[] = {
        {0.125f, 17.5f, 0.875f, 0.5f, 0.8f * 0.5f}, // half way into the fade-in
        {0.5f, 10, 0.5f, 0.5f, 0.8f},
        {0.75f, 5, 0.25f, 0.5f, 0.8f * 0.5f}, // half way out
    };
    float age = 0;
    for (const auto& sample : samples) {
        // Simulate takes a step, not a point in time, so the steps are 0.125, 0.375 and 0.25.
        system.Simulate(sample.age - age);
        age = sample.age;
        const Particle& p = system.Particles()[0];
        EXPECT_NEAR(p.size.x, sample.size, 1e-4) << sample.age;
        EXPECT_NEAR(p.color.r, sample.red, 1e-4) << sample.age;
        EXPECT_NEAR(p.color.g, sample.green, 1e-4) << sample.age;
        EXPECT_NEAR(p.color.a, sample.alpha, 1e-4) << sample.age;
    }
}

TEST_F(ParticleSystemTest, AParticleDiesInTheStepThatReachesItsLifetime) {
    ParticleSettings s = OneParticle();
    s.lifetime = {0.5f, 0.5f};
    s.duration = 0.25f;
    ParticleSystem& system = Make(s);
    system.Play();
    system.Simulate(0.25f);
    system.Simulate(0.25f);
    // The particle was born at age 0 in the first step and is now 0.25 old. The next step brings
    // it to exactly 0.5, and reaching the lifetime is enough to die.
    EXPECT_EQ(system.ParticleCount(), 1u);
    system.Simulate(0.25f);
    EXPECT_EQ(system.ParticleCount(), 0u);
    // Being alive covers emission as well as particles, so this also needs the duration of 0.25 s
    // to have run out.
    EXPECT_FALSE(system.IsAlive());
}

TEST_F(ParticleSystemTest, RateEmitsEvenlyAndAOneShotEndsAfterItsDuration) {
    ParticleSettings s = OneParticle();
    s.bursts.clear();
    s.ratePerSecond = 10;
    s.duration = 1;
    ParticleSystem& system = Make(s);
    system.Play();
    int counts[6];
    for (int& count : counts) {
        system.Simulate(0.25f);
        // Nothing dies within this test, so the count equals the total emitted so far. The half
        // particle left over from a step has to be carried into the next, or every step would give
        // 2.
        count = static_cast<int>(system.ParticleCount());
    }
    // 2.5 per step: 2, 3, 2, 3, then nothing after the first second.
    EXPECT_EQ(counts[0], 2);
    EXPECT_EQ(counts[1], 5);
    EXPECT_EQ(counts[2], 7);
    EXPECT_EQ(counts[3], 10);
    EXPECT_EQ(counts[5], 10);
    EXPECT_FALSE(system.IsEmitting());
    // Emission is over, but the ten particles still in flight keep the system alive.
    EXPECT_TRUE(system.IsAlive());
}

TEST_F(ParticleSystemTest, StopEndsEmissionAndPlayStartsAgainWithItsBursts) {
    ParticleSettings s = OneParticle();
    // Looping keeps emission open past the duration, so that only Stop can end it here.
    s.looping = true;
    s.bursts = {{0, 3}, {0.5f, 2}};
    s.lifetime = {0.6f, 0.6f};
    ParticleSystem& system = Make(s);
    system.Play();
    system.Simulate(0.25f);
    EXPECT_EQ(system.ParticleCount(), 3u);
    system.Play(); // already emitting: nothing restarts
    system.Simulate(0.25f);
    system.Simulate(0.25f); // the second burst at 0.5 s
    EXPECT_EQ(system.ParticleCount(), 5u);
    system.Stop();
    // The first three have been 0, 0.25 and 0.5 s old after the steps so far, and 0.75 s is past
    // their lifetime of 0.6.
    system.Simulate(0.25f); // the first three die; nothing new
    EXPECT_EQ(system.ParticleCount(), 2u);
    system.Simulate(10);
    EXPECT_FALSE(system.IsAlive());
    // Bursts fire once per Play, also when looping.
    system.Play();
    // Play has started the clock again, so the burst at 0 s fires and the one at 0.5 s is not due
    // yet.
    system.Simulate(0.25f);
    EXPECT_EQ(system.ParticleCount(), 3u);
}

TEST_F(ParticleSystemTest, NeverHoldsMoreThanItsMaximum) {
    ParticleSettings s = OneParticle();
    s.looping = true;
    // The burst alone is over the maximum of 40, and the rate keeps pushing against it on every
    // frame. What does not fit is not created.
    s.bursts = {{0, 500}};
    s.ratePerSecond = 1000;
    s.maxParticles = 40;
    ParticleSystem& system = Make(s);
    system.Play();
    Frames(30);
    EXPECT_EQ(system.ParticleCount(), 40u);

    s.maxParticles = 1 << 30; // an absurd setting is held to the engine's limit
    // The burst has to be larger than the engine's limit, otherwise the count would show the
    // burst's size and not the limit.
    s.bursts = {{0, 20000}};
    ParticleSystem& huge = Make(s);
    huge.Play();
    huge.Simulate(0.1f);
    EXPECT_EQ(huge.ParticleCount(), 10000u);
}

TEST_F(ParticleSystemTest, TheSameSeedReplaysTheSameParticles) {
    auto run = [this](std::uint64_t p_seed) {
        ParticleSystem& system = Make(ParticleSettings::Confetti(), p_seed);
        system.Play();
        Frames(45);
        // The particles are written out as text, so one comparison covers their number, order,
        // position, rotation and colour.
        std::string trace;
        for (const Particle& p : system.Particles()) {
            trace += std::to_string(p.position.x) + "," + std::to_string(p.position.y) + "," +
                     std::to_string(p.rotation) + "," + p.color.Hex() + ";";
        }
        GameObject::Destroy(system.gameObject());
        return trace;
    };
    const std::string first = run(42);
    // Two empty traces would be equal too, so the run must have produced something.
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(run(42), first);
    EXPECT_NE(run(43), first);
}

TEST_F(ParticleSystemTest, SwitchingTheObjectOffFreezesItAndDropsWhatWasInFlight) {
    ParticleSettings s = OneParticle();
    ParticleSystem& system = Make(s);
    system.Play();
    Frames(2);
    ASSERT_EQ(system.ParticleCount(), 1u);
    EXPECT_TRUE(ParticleSystem::AnyAlive());

    system.gameObject().SetActive(false);
    // A system on an inactive object does not count as alive, although it still holds its
    // particle.
    EXPECT_FALSE(ParticleSystem::AnyAlive());
    Frames(10);
    EXPECT_EQ(system.ParticleCount(), 1u); // frozen, not drawn
    system.gameObject().SetActive(true);
    // The old particle is gone by the end of the first frame after switching on, and the burst
    // does not fire a second time.
    Frames(1);
    EXPECT_EQ(system.ParticleCount(), 0u);
}

TEST_F(ParticleSystemTest, PlayOnAwakeStartsOnTheFirstFrame) {
    GameObject& object = GameObject::Create("Effect");
    ParticleSystem& system = object.AddComponent<ParticleSystem>(OneParticle());
    // Setting this after the component was added is early enough, because the start waits for the
    // first frame. That same frame also fires the burst at 0 s.
    system.playOnAwake = true;
    EXPECT_FALSE(system.IsEmitting());
    Frames(1);
    EXPECT_EQ(system.ParticleCount(), 1u);
}

TEST_F(ParticleSystemTest, CanvasRectScalesAroundThePivot) {
    Particle p;
    p.position = {10, -20};
    p.size = {8, 4};
    // The arguments are the particle, the pivot on the canvas and the scale. The negative y scale
    // turns the axis over, so the centre is (500 + 10 * 2, 900 + -20 * -2) = (520, 940), while
    // width and height stay positive.
    const Rect r = ParticleSystem::ParticleCanvasRect(p, {500, 900}, {2, -2});
    EXPECT_FLOAT_EQ(r.x, 500 + 20 - 8);
    EXPECT_FLOAT_EQ(r.y, 900 + 40 - 4);
    EXPECT_FLOAT_EQ(r.width, 16);
    EXPECT_FLOAT_EQ(r.height, 8);
}

// What each effect of the game must look like while it plays, and that it ends when stopped.
TEST_F(ParticleSystemTest, PresetsBehaveAndEndAfterStop) {
    const struct {
        const char* name;
        ParticleSettings settings;
        std::function<void(const ParticleSystem&)> check;
    } presets[] = {
        {"Confetti", ParticleSettings::Confetti(),
         [](const ParticleSystem& p_system) {
             // Rains down from a line as wide as the canvas.
             float minX = 1e9f, maxX = -1e9f, sumVy = 0;
             for (const Particle& p : p_system.Particles()) {
                 minX = std::min(minX, p.position.x);
                 maxX = std::max(maxX, p.position.x);
                 sumVy += p.velocity.y;
             }
             EXPECT_LT(minX, -400);
             EXPECT_GT(maxX, 400);
             EXPECT_LT(sumVy, 0);
         }},
        {"Sparks", ParticleSettings::Sparks(),
         [](const ParticleSystem& p_system) {
             for (const Particle& p : p_system.Particles()) {
                 // This holds for every particle, so none may have been born close to the pivot on
                 // the last frame.
                 EXPECT_GT(p.position.Length(), 30);
             }
         }},
        {"Attractor", ParticleSettings::Attractor(),
         [](const ParticleSystem& p_system) {
             // Drawn in: every particle is nearer the pivot than the ring it was born on.
             for (const Particle& p : p_system.Particles()) {
                 EXPECT_LT(p.position.Length(), 290);
                 // A negative dot product of velocity and position means that the particle is
                 // moving towards the pivot.
                 EXPECT_LT(p.velocity.x * p.position.x + p.velocity.y * p.position.y, 0);
             }
         }},
        {"Shine", ParticleSettings::Shine(),
         [](const ParticleSystem& p_system) {
             for (const Particle& p : p_system.Particles()) {
                 EXPECT_EQ(p.position, (Vec2{0, 0}));
                 EXPECT_LT(p.color.a, 0.3f);
             }
         }},
        {"Burst", ParticleSettings::Burst(),
         [](const ParticleSystem& p_system) {
             for (const Particle& p : p_system.Particles()) {
                 EXPECT_GT(p.position.Length(), 50);
             }
         }},
    };
    for (const auto& preset : presets) {
        SCOPED_TRACE(preset.name);
        ParticleSystem& system = Make(preset.settings);
        system.Play();
        // Twelve frames are 0.2 s, early enough for each effect still to have particles to look
        // at.
        Frames(12);
        ASSERT_GT(system.ParticleCount(), 0u);
        EXPECT_LE(system.ParticleCount(), static_cast<std::size_t>(preset.settings.maxParticles));
        for (const Particle& p : system.Particles()) {
            ASSERT_TRUE(std::isfinite(p.position.x) && std::isfinite(p.position.y));
            ASSERT_GT(p.size.x, 0);
            ASSERT_GT(p.size.y, 0);
        }
        preset.check(system);
        system.Stop();
        // After Stop nothing new appears, so an effect passes only if its remaining particles die
        // within five seconds.
        Seconds(5);
        EXPECT_FALSE(system.IsAlive());
        GameObject::Destroy(system.gameObject());
    }
}

} // namespace
