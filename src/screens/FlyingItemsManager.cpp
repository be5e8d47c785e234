/*
 * Sends pooled items from a start point to a target, one after another. A request is cut to what
 * the pool can serve, then a task bound to this object starts one flight, waits for the delay and
 * goes on to the next. The flights themselves run in the items, so the task only sets their
 * rhythm.
 */
#include "screens/FlyingItemsManager.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <memory>

#include "platform/scene/GameObject.h"
#include "platform/scene/RectTransform.h"
#include "platform/scene/Tasks.h"
#include "screens/FlyingItemController.h"

namespace Tessory::Managers {

void FlyingItemsManager::Start() {
    for (Utility::FlyingItemController* item : flyingItems) {
        if (item != nullptr) {
            item->gameObject().SetActive(false);
        }
    }
}

int FlyingItemsManager::LaunchCount(int p_amount) const {
    // With a pool of 5, a request for 0 launches 1 and a request for 12 is clamped to 8, then cut
    // to 5. An empty pool gives 0.
    const int wanted = std::clamp(p_amount, MIN_ITEMS, MAX_ITEMS);
    // An index past the pool would read beyond it: launch what the pool holds.
    return std::min(wanted, static_cast<int>(flyingItems.size()));
}

void FlyingItemsManager::ShowFlyingItems(int p_amount, engine::RectTransform& p_initialPosition,
                                         engine::RectTransform& p_targetPosition, float p_delay) {
    const int count = LaunchCount(p_amount);
    // Measured against the clamped request: 12 from a pool of 8 stays silent, while 6 from a pool
    // of 5 warns.
    if (count < std::clamp(p_amount, MIN_ITEMS, MAX_ITEMS)) {
        spdlog::warn("FlyingItemsManager::ShowFlyingItems(): {} items asked for, the pool holds {}", p_amount,
                     flyingItems.size());
    }
    if (count <= 0) {
        return;
    }
    // The start is read now; the target is followed while the items fly.
    const engine::Vec3 startPoint = p_initialPosition.WorldPosition();
    engine::Tasks::Start(C_ShowFlyingItems(count, startPoint, &p_targetPosition, p_delay), &gameObject());
}

engine::Task FlyingItemsManager::C_ShowFlyingItems(int p_amount, engine::Vec3 p_startPoint,
                                                   engine::RectTransform* p_target, float p_delay) {
    // The target can be destroyed during a wait, so its life token is checked before each launch
    // uses the pointer.
    const std::weak_ptr<bool> targetLife = p_target->gameObject().LifeToken();
    for (int i = 0; i < p_amount; ++i) {
        const auto alive = targetLife.lock();
        if (!alive || !*alive) {
            co_return;
        }
        // The list is public and may change between waits, hence the fresh check. A null slot
        // launches nothing but still takes its delay.
        if (i < static_cast<int>(flyingItems.size()) && flyingItems[static_cast<std::size_t>(i)] != nullptr) {
            Utility::FlyingItemController& item = *flyingItems[static_cast<std::size_t>(i)];
            item.gameObject().SetActive(true);
            item.AnimateFlyingItem(p_startPoint, *p_target);
        }
        co_await engine::WaitForSeconds{p_delay};
    }
}

} // namespace Tessory::Managers
