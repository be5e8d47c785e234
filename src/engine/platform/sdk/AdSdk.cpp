#include "platform/sdk/AdSdk.h"

namespace engine {
namespace {
std::shared_ptr<AdSdk>& Installed() {
    // Never destroyed: SDK threads may still finish a callback while the program exits.
    static auto* sdk = new std::shared_ptr<AdSdk>;
    return *sdk;
}
} // namespace

void AdSdk::Install(std::shared_ptr<AdSdk> p_sdk) {
    Installed() = std::move(p_sdk);
}

std::shared_ptr<AdSdk> AdSdk::Current() {
    return Installed();
}

} // namespace engine
