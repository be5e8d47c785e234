/*
 * Keeps one process-wide AnalyticsSdk behind a mutex, so threads can replace it with Install or
 * fetch it with Current. Current returns its own shared_ptr, which keeps the fetched SDK alive
 * even if another thread installs a different one meanwhile. Before the first Install, Current
 * returns null.
 */
#include "platform/sdk/AnalyticsSdk.h"

#include <mutex>

namespace engine {
namespace {
struct Installed {
    std::mutex mutex;
    std::shared_ptr<AnalyticsSdk> sdk;
};

Installed& Slot() {
    // Never destroyed: SDK threads may still log while the program exits.
    static auto* slot = new Installed;
    return *slot;
}
} // namespace

std::string_view DependencyStatusName(DependencyStatus p_status) {
    switch (p_status) {
    case DependencyStatus::Available:
        return "Available";
    case DependencyStatus::UnavailableDisabled:
        return "UnavailableDisabled";
    case DependencyStatus::UnavailableInvalid:
        return "UnavailableInvalid";
    case DependencyStatus::UnavailableMissing:
        return "UnavailableMissing";
    case DependencyStatus::UnavailablePermission:
        return "UnavailablePermission";
    case DependencyStatus::UnavailableUpdating:
        return "UnavailableUpdating";
    case DependencyStatus::UnavailableUpdaterequired:
        return "UnavailableUpdaterequired";
    case DependencyStatus::UnavailableOther:
        return "UnavailableOther";
    }
    // Reached only by a value outside the enumerators, such as a cast integer. The switch has no
    // default, so a compiler can warn when a new status is left out.
    return "UnavailableOther";
}

void AnalyticsSdk::Install(std::shared_ptr<AnalyticsSdk> p_sdk) {
    std::lock_guard lock(Slot().mutex);
    Slot().sdk = std::move(p_sdk);
}

std::shared_ptr<AnalyticsSdk> AnalyticsSdk::Current() {
    std::lock_guard lock(Slot().mutex);
    return Slot().sdk;
}

} // namespace engine
