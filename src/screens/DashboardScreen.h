#pragma once

#include "platform/scene/Task.h"
#include "screens/ScreenBase.h"

namespace engine {
class RectTransform;
class Text;
class VerticalLayoutGroup;
} // namespace engine

namespace Tessory::Managers {

class DailyCard;

// The home screen: the player's coins, intelligence score and level, and the button that
// leads to the level. Its labels are refreshed only when it opens.
class DashboardScreen : public ScreenBase {
public:
    static constexpr float POP_DURATION = 0.4f;
    static constexpr float LEVEL_GROUP_DELAY = 0.2f;

    engine::VerticalLayoutGroup* verticalLayout = nullptr;
    engine::Text* coinsLabel = nullptr;
    engine::Text* intelligenceLabel = nullptr;
    engine::Text* levelLabel = nullptr;
    engine::RectTransform* sunGroupRectTransform = nullptr;
    engine::RectTransform* levelGroupRectTransform = nullptr;
    // The daily puzzle's card, refreshed at each opening.
    DailyCard* dailyCard = nullptr;

    void ShowScreen(bool p_Open) override;
    void UpdateScreenData();
    void LevelButton();

private:
    engine::Task C_EntranceAnimation();
};

} // namespace Tessory::Managers
