/*
 * Holds the one installed game link and falls back to a built-in one with fixed answers, so
 * callers need no null test.
 */
#include "net/IGameLink.h"

namespace Tessory::Networking {
namespace {

class NoGameLink final : public IGameLink {
public:
    std::string CountryCode() const override { return {}; }
    bool IsFullScreenAdShown() const override { return false; }
    bool IsPlaySceneActive() const override { return true; }
    engine::Event<>& AfterSoftClose() override { return _neverRaised; }

private:
    engine::Event<> _neverRaised;
};

NoGameLink s_noGameLink;
IGameLink* s_installed = nullptr;

} // namespace

IGameLink& IGameLink::Current() {
    return s_installed != nullptr ? *s_installed : s_noGameLink;
}

// Stores the bare pointer without owning it; null brings the fallback back.
void IGameLink::Install(IGameLink* p_link) {
    s_installed = p_link;
}

} // namespace Tessory::Networking
