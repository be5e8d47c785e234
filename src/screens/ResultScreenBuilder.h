#pragma once

namespace engine {
class GameObject;
}

namespace Tessory::Managers {

class ResultScreen;

// The result screen, a Full screen whose root object is "ResultScreen". Top to bottom: the
// coins counter the coins fly to, the title, the sun with the intelligence score, the
// chapter bar with its gift, the next-level and chapter-reward buttons (in one place; only
// one of them shows), the rewarded-ad offer.
ResultScreen& BuildResultScreen(engine::GameObject& p_parent);

} // namespace Tessory::Managers
