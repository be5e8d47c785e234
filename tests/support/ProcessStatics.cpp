/*
 * Clears the game's process-wide state through each owner's own reset or setter, so that a world
 * built afterwards starts as a new process would. New static state in the game needs a line here,
 * or one test's values reach the next.
 */
#include "support/ProcessStatics.h"

#include "ads/AdmobManager.h"
#include "ads/FacebookManager.h"
#include "ads/FirebaseManager.h"
#include "app/AdManagerBridge.h"
#include "app/SoftCloseManager.h"
#include "net/RequestAutoId.h"
#include "net/WebSocketsManager.h"
#include "platform/io/RuntimePlatform.h"

namespace fivefold_test {

void ResetGameStatics() {
    Tessory::Managers::AdmobManager::ResetStatics();
    Tessory::Managers::FirebaseManager::ResetStatics();
    Tessory::Managers::FacebookManager::ResetStatics();
    Tessory::Managers::AdManagerBridge::ResetStandIn();
    Tessory::Managers::SoftCloseManager::SetSoftCloseMinutes(0);
    // A new process counts its request ids from 1 again.
    Tessory::Networking::RequestAutoId::Reset();
    Tessory::Managers::WebSocketsManager::SetProductionCheck(nullptr);
    engine::Platform::Override(std::nullopt);
}

} // namespace fivefold_test
