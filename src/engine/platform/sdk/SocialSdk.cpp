/*
 * Holds the process-wide SDK pointer, which is empty until Install.
 */
#include "platform/sdk/SocialSdk.h"

namespace engine {
namespace {
std::shared_ptr<SocialSdk>& Installed() {
    // Never deleted, so it stays usable during static destruction.
    static auto* sdk = new std::shared_ptr<SocialSdk>;
    return *sdk;
}
} // namespace

void SocialSdk::Install(std::shared_ptr<SocialSdk> p_sdk) {
    Installed() = std::move(p_sdk);
}

std::shared_ptr<SocialSdk> SocialSdk::Current() {
    return Installed();
}

} // namespace engine
