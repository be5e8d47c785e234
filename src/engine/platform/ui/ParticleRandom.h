#pragma once

#include <cstdint>

namespace engine {

// A small, fast generator (xorshift64*) that gives the same sequence for the same seed on
// every machine, so effects can be replayed in tests.
class ParticleRandom {
public:
    explicit ParticleRandom(std::uint64_t p_seed = 1) { Seed(p_seed); }

    void Seed(std::uint64_t p_seed) {
        // splitmix64 spreads nearby seeds apart; the state must never be 0.
        std::uint64_t z = p_seed + 0x9E3779B97F4A7C15ULL;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        _state = (z ^ (z >> 31)) | 1ULL;
    }

    std::uint64_t Next() {
        _state ^= _state >> 12;
        _state ^= _state << 25;
        _state ^= _state >> 27;
        return _state * 0x2545F4914F6CDD1DULL;
    }

    // Uniform in [0, 1).
    float Value() { return static_cast<float>(Next() >> 40) * (1.0f / 16777216.0f); }
    // Uniform between the two bounds, in either order.
    float Range(float p_a, float p_b) { return p_a + (p_b - p_a) * Value(); }
    // Uniform in 0 .. p_count - 1; 0 when p_count is 0.
    std::uint32_t Index(std::uint32_t p_count) {
        return p_count == 0 ? 0 : static_cast<std::uint32_t>((Next() >> 32) % p_count);
    }

private:
    std::uint64_t _state = 1;
};

} // namespace engine
