/*
 * Passes a handler on to the installed join function, or returns a default Subscription when none
 * is installed.
 */
#include "core/BoardLinks.h"

#include <utility>

namespace Tessory::Managers {

engine::Subscription BoardLinks::JoinBeforeSoftClose(std::function<void()> p_handler) {
    return joinBeforeSoftClose ? joinBeforeSoftClose(std::move(p_handler)) : engine::Subscription{};
}

void BoardLinks::Clear() {
    joinBeforeSoftClose = nullptr;
}

} // namespace Tessory::Managers
