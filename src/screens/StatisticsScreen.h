#pragma once

#include <array>

#include "platform/scene/Singleton.h"
#include "screens/ScreenBase.h"

namespace engine {
class GameObject;
class Image;
class RectTransform;
class Text;
} // namespace engine

namespace Tessory::Managers {

// The player's record as a pop-up: games played, percent won, the current and the best
// streak, and a bar for each winning row, the last game's bar in green.
class StatisticsScreen : public ScreenBase, public engine::Singleton<StatisticsScreen> {
public:
    // Canvas units of the longest bar; every bar is at least long enough for its count.
    static constexpr float BAR_FULL_WIDTH = 600;
    static constexpr float BAR_MIN_WIDTH = 70;

    // Opens the pop-up over whatever is on screen.
    static void Open();

    engine::Text* playedLabel = nullptr;
    engine::Text* winPercentLabel = nullptr;
    engine::Text* currentStreakLabel = nullptr;
    engine::Text* bestStreakLabel = nullptr;
    std::array<engine::RectTransform*, 6> barRects{};
    std::array<engine::Image*, 6> barImages{};
    std::array<engine::Text*, 6> barLabels{};
    engine::GameObject* emptyNoteObject = nullptr;

    void ShowScreen(bool p_Open) override;
    void UpdateScreenData();

    void CloseButton();
    void ShareButton();
    void AnalysisButton();

protected:
    void Awake() override;

private:
    void OnDestroy() override;
};

StatisticsScreen& BuildStatisticsScreen(engine::GameObject& p_parent);

} // namespace Tessory::Managers
