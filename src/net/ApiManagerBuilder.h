#pragma once

namespace engine {
class GameObject;
}

namespace Tessory::Managers {

class ApiManager;

// A child "ApiManager" of p_parent carrying the connection, the dispatcher and the user module.
ApiManager& BuildApiManager(engine::GameObject& p_parent);

} // namespace Tessory::Managers
