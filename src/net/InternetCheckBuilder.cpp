/*
 * Creates a new child object under the given parent on each call and returns the component added
 * to it.
 */
#include "net/InternetCheckBuilder.h"

#include "net/InternetCheck.h"
#include "platform/scene/GameObject.h"

namespace Tessory::Managers {

InternetCheck& BuildInternetCheck(engine::GameObject& p_parent) {
    return engine::GameObject::Create("InternetCheck", &p_parent).AddComponent<InternetCheck>();
}

} // namespace Tessory::Managers
