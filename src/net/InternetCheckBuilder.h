#pragma once

namespace engine {
class GameObject;
}

class InternetCheck;

namespace Tessory::Managers {

// A child "InternetCheck" of p_parent.
InternetCheck& BuildInternetCheck(engine::GameObject& p_parent);

} // namespace Tessory::Managers
