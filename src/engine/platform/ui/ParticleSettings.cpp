/*
 * Builds the ready-made particle effects. Each function starts from the default settings,
 * overrides what its effect needs and returns the result by value, so a caller can adjust its copy
 * freely. The caps leave room above what the rates, bursts and lifetimes can have alive at once.
 */
#include "platform/ui/ParticleSettings.h"

namespace engine {
namespace {
// Warm gold, white and the board's result colours, so the effects match the theme.
const Color GOLD = Color::FromHex(0xFFC83D);
const Color PALE_GOLD = Color::FromHex(0xFFE9A8);
const Color WHITE = Color::FromHex(0xFFFFFF);
const Color ORANGE = Color::FromHex(0xFF8A3D);
const Color GREEN = Color::FromHex(0x4CC38A);
const Color BLUE = Color::FromHex(0x4F8EF7);
const Color PINK = Color::FromHex(0xF2588E);
const Color VIOLET = Color::FromHex(0xA77BF3);
} // namespace

ParticleSettings ParticleSettings::Confetti() {
    ParticleSettings s;
    s.looping = true;
    // At most 70 x 3.8 = 266 of these are alive at a time, plus the 40 of the burst, which stays
    // below the cap of 400.
    s.ratePerSecond = 70;
    s.bursts = {{0, 40}};
    s.maxParticles = 400;
    s.boxSize = {1080, 40};
    // 270 degrees is straight down, so strips start within 30 degrees of it.
    s.direction = {240, 300};
    s.speed = {150, 450};
    s.gravity = {0, -900};
    // Drag balances gravity at a fall of about 900 / 1.2 = 750 units per second.
    s.drag = 1.2f;
    s.lifetime = {2.8f, 3.8f};
    s.width = {16, 26};
    s.height = {9, 14};
    s.square = false;
    s.startRotation = {0, 360};
    s.angularVelocity = {-360, 360};
    s.flutter = {6, 14};
    s.palette = {GOLD, PINK, GREEN, BLUE, VIOLET, ORANGE};
    s.fadeOut = 0.2f;
    s.shapes = {ParticleShape::Rectangle};
    return s;
}

ParticleSettings ParticleSettings::Sparks() {
    ParticleSettings s;
    // There is no steady rate, so the duration only has to let the burst at time 0 fire before
    // emission ends.
    s.duration = 0.1f;
    s.bursts = {{0, 24}};
    s.maxParticles = 64;
    s.ringRadius = {10, 30};
    s.radial = true;
    s.speed = {500, 900};
    s.gravity = {0, -600};
    s.drag = 3;
    s.lifetime = {0.35f, 0.6f};
    s.width = {26, 40};
    s.height = {5, 7};
    s.square = false;
    s.sizeAtDeath = 0.3f;
    // Width lies along the flight, which makes the long side of each spark trail its path.
    s.alignToVelocity = true;
    s.palette = {WHITE, PALE_GOLD};
    s.colorAtDeath = Color{1, 0.6f, 0.2f, 1};
    s.fadeOut = 0.4f;
    return s;
}

ParticleSettings ParticleSettings::Attractor() {
    ParticleSettings s;
    s.duration = 0.5f;
    s.ratePerSecond = 60;
    s.maxParticles = 64;
    s.ringRadius = {240, 290};
    s.radial = true;
    // Inwards at about the speed that reaches the pivot when the particle dies.
    s.speed = {-560, -520};
    s.lifetime = {0.45f, 0.5f};
    s.width = {10, 16};
    s.sizeAtDeath = 0.4f;
    s.palette = {GOLD, PALE_GOLD};
    s.fadeIn = 0.25f;
    s.shapes = {ParticleShape::Circle};
    return s;
}

ParticleSettings ParticleSettings::Shine() {
    ParticleSettings s;
    s.looping = true;
    s.ratePerSecond = 3;
    s.bursts = {{0, 6}};
    s.maxParticles = 24;
    // With no speed, box or ring, each ray stays centred on the pivot and only turns, grows and
    // fades.
    s.speed = {0, 0};
    s.lifetime = {2.5f, 3};
    s.width = {36, 56};
    s.height = {520, 620};
    s.square = false;
    s.sizeAtDeath = 1.15f;
    s.startRotation = {0, 360};
    s.angularVelocity = {15, 25};
    s.palette = {PALE_GOLD.WithAlpha(0.22f), GOLD.WithAlpha(0.18f)};
    s.fadeIn = 0.3f;
    s.fadeOut = 0.3f;
    return s;
}

ParticleSettings ParticleSettings::Burst() {
    ParticleSettings s;
    s.duration = 0.1f;
    s.bursts = {{0, 40}};
    s.maxParticles = 64;
    // The inner radius is above 0 so that each piece has an outward direction to fly in.
    s.ringRadius = {0.5f, 20};
    s.radial = true;
    s.speed = {600, 1100};
    s.gravity = {0, -500};
    s.drag = 2.5f;
    s.lifetime = {0.6f, 1};
    s.width = {12, 22};
    s.startRotation = {0, 360};
    s.angularVelocity = {-270, 270};
    s.sizeAtDeath = 0.2f;
    s.palette = {GOLD, WHITE, ORANGE, PALE_GOLD};
    s.fadeOut = 0.4f;
    s.shapes = {ParticleShape::Circle, ParticleShape::Rectangle};
    return s;
}

} // namespace engine
