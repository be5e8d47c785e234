#pragma once

#include "platform/scene/Task.h"
#include "screens/ScreenBase.h"

namespace engine {
class CanvasGroup;
class GameObject;
class RectTransform;
class Text;
} // namespace engine

namespace Tessory::Managers {

class BoardManager;

// The screen on which a level is played: the level label, the board, the keyboard and the
// bottom group of buttons. Every opening starts the current level on the board.
class GameScreen : public ScreenBase {
public:
    static constexpr float ENTRANCE_DELAY = 0.25f;
    static constexpr float ELEMENT_DURATION = 0.5f;
    static constexpr float HIDDEN_Y = -200;

    BoardManager* boardManager = nullptr;
    engine::RectTransform* screenRectTransform = nullptr;
    engine::Text* levelLabel = nullptr;
    engine::RectTransform* levelGroupRectTransform = nullptr;
    engine::CanvasGroup* boardCanvasGroup = nullptr;
    engine::RectTransform* boardRectTransform = nullptr;
    engine::CanvasGroup* keyboardCanvasGroup = nullptr;
    engine::RectTransform* keyboardRectTransform = nullptr;
    engine::CanvasGroup* bottomGroupCanvasGroup = nullptr;
    engine::RectTransform* bottomGroupRectTransform = nullptr;
    // The coins counter of the top bar, hidden in the daily puzzle, which has no coins.
    engine::GameObject* coinsGroupObject = nullptr;

    void ShowScreen(bool p_Open) override;
    // Both wait for the board: they are ignored while it evaluates, reveals or restores a
    // row, or has just been won.
    void BackButton();
    void HelpButton();
    void SettingsButton();

private:
    bool IsBoardBusy() const;
    bool IsDaily() const;
    void ShowLevelOnlyButtons(bool p_show);
    engine::Task C_EntranceAnimation();
    void ExitAnimation();
};

} // namespace Tessory::Managers
