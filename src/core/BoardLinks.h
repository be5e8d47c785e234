#pragma once

#include <functional>

#include "platform/Event.h"

namespace Tessory::Managers {

// The board's one call into a part of the game not yet in the scene: the soft close, whose
// before-close event the board saves on. Filled by whoever owns that side; left empty, the
// board joins nothing.
struct BoardLinks {
    // Joins p_handler to the event raised whenever the application is paused.
    static inline std::function<engine::Subscription(std::function<void()>)> joinBeforeSoftClose;

    static engine::Subscription JoinBeforeSoftClose(std::function<void()> p_handler);

    // Empties every entry (tests).
    static void Clear();
};

} // namespace Tessory::Managers
