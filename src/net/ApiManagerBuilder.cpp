/*
 * Assembles the networking object: first the connection, then the manager that listens to it, then
 * the user module.
 */
#include "net/ApiManagerBuilder.h"

#include "net/ApiManager.h"
#include "net/UserAuthRegisterAPI.h"
#include "net/WebSocketsManager.h"
#include "platform/scene/GameObject.h"

namespace Tessory::Managers {

ApiManager& BuildApiManager(engine::GameObject& p_parent) {
    engine::GameObject& object = engine::GameObject::Create("ApiManager", &p_parent);
    object.AddComponent<WebSocketsManager>();
    auto& manager = object.AddComponent<ApiManager>();
    // Until this pointer is set, ApiManager::UserAuthRegister() throws.
    manager._userAuthRegisterModule = &object.AddComponent<Networking::UserAuthRegisterAPI>();
    return manager;
}

} // namespace Tessory::Managers
