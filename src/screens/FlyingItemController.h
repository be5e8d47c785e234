#pragma once

#include <cstdint>
#include <random>

#include "platform/scene/Component.h"
#include "platform/scene/Task.h"
#include "platform/scene/TaskHandle.h"
#include "platform/scene/Vector.h"

namespace engine {
class RectTransform;
}

namespace Tessory::Utility {

// One item of a flying pool (a coin): flies out from a start point to a random point near
// it, then on to a target that it follows while it moves, and lands with a pop of the target
// and the collect-coins sound.
class FlyingItemController : public engine::Component {
public:
    static constexpr float START_SCALE = 1.5f;
    static constexpr float SPREAD = 1.0f; // world units around the start point
    static constexpr float FIRST_LEG_TIME = 0.3f;
    static constexpr float SECOND_LEG_TIME = 0.35f;

    // Shows the item and starts its flight, unless its previous flight is still under way:
    // then that one goes on.
    void AnimateFlyingItem(engine::Vec3 p_initialPosition, engine::RectTransform& p_targetTransform);

    bool IsFlying() const { return _flyingAnimationHandle.IsRunning(); }

    // Tests: the split points become repeatable.
    static void SeedRandom(std::uint32_t p_seed) { s_random.seed(p_seed); }

private:
    engine::Task C_FlyingAnimation(engine::Vec3 p_initialPosition, engine::RectTransform* p_targetTransform);

    engine::TaskHandle _flyingAnimationHandle;

    static inline std::mt19937 s_random{std::random_device{}()};
};

} // namespace Tessory::Utility
