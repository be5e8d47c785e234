#pragma once

#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/Task.h"
#include "platform/scene/Vector.h"

namespace engine {
class RectTransform;
}

namespace Tessory::Utility {
class FlyingItemController;
}

namespace Tessory::Managers {

// A pool of flying items (coins) launched one after another from a start point to a target.
class FlyingItemsManager : public engine::Component {
public:
    static constexpr int MIN_ITEMS = 1;
    static constexpr int MAX_ITEMS = 8;

    // The pool: item i always flies as the i-th launched item.
    std::vector<Utility::FlyingItemController*> flyingItems;

    // Launches p_amount items (1 to 8, and never more than the pool holds), p_delay seconds
    // apart, from where p_initialPosition is now to p_targetPosition, which they follow.
    void ShowFlyingItems(int p_amount, engine::RectTransform& p_initialPosition,
                         engine::RectTransform& p_targetPosition, float p_delay);

    // How many items a request for p_amount launches from this pool.
    int LaunchCount(int p_amount) const;

private:
    void Start() override;

    engine::Task C_ShowFlyingItems(int p_amount, engine::Vec3 p_startPoint, engine::RectTransform* p_target,
                                   float p_delay);
};

} // namespace Tessory::Managers
