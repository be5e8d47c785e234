#pragma once

namespace engine {
class GameObject;
} // namespace engine

namespace Tessory::Managers {

class DailyCard;
class DailyResultScreen;

DailyResultScreen& BuildDailyResultScreen(engine::GameObject& p_parent);

// The dashboard's daily card, "DailyButton", its bottom edge p_bottom above the canvas's.
DailyCard& BuildDailyCard(engine::GameObject& p_parent, float p_bottom);

} // namespace Tessory::Managers
