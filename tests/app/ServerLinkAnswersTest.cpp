#include <gtest/gtest.h>

#include "app/AdManagerBridge.h"
#include "app/GameManager.h"
#include "app/SoftCloseManager.h"
#include "net/IGameLink.h"
#include "net/ServerRecords.h"
#include "support/GameWorld.h"

using Tessory::Managers::AdManagerBridge;
using Tessory::Managers::GameManager;
using Tessory::Managers::SoftCloseManager;
using Tessory::Networking::IGameLink;
using Tessory::Networking::ServerRecords;

namespace {

// The server link's questions reach the running game, and nothing of it once it has gone:
// a link or a record left behind would point into freed objects.
TEST(ServerLinkAnswers, ReachTheRunningGameAndNothingAfterIt) {
    {
        fivefold_test::GameWorld world;
        world.Start();
        IGameLink& link = IGameLink::Current();
        EXPECT_EQ(link.CountryCode(), GameManager::DeviceCountryISOCode());
        EXPECT_TRUE(link.IsPlaySceneActive());
        EXPECT_EQ(&link.AfterSoftClose(), &SoftCloseManager::OnAfterSoftClose);
        AdManagerBridge::SetStandIn({[] { return true; }, nullptr, nullptr});
        EXPECT_TRUE(link.IsFullScreenAdShown());
        AdManagerBridge::ResetStandIn();
        EXPECT_TRUE(ServerRecords::Present());
    }
    IGameLink& none = IGameLink::Current();
    EXPECT_EQ(none.CountryCode(), "");
    EXPECT_FALSE(none.IsFullScreenAdShown());
    EXPECT_NE(&none.AfterSoftClose(), &SoftCloseManager::OnAfterSoftClose);
    EXPECT_FALSE(ServerRecords::Present());
    EXPECT_THROW(ServerRecords::User(), std::logic_error);
}

} // namespace
