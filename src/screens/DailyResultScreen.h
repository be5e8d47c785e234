#pragma once

#include <string>

#include "platform/scene/Task.h"
#include "platform/scene/TaskHandle.h"
#include "screens/ScreenBase.h"

namespace engine {
class GameObject;
class Text;
} // namespace engine

namespace Tessory::Managers {

// The end of a daily puzzle, over the dashboard: how it went, the board in colours, the
// daily statistics, the text to share and the time until the next puzzle.
class DailyResultScreen : public ScreenBase {
public:
    static constexpr const char* COPIED = "Copied";

    engine::Text* titleLabel = nullptr;
    engine::Text* outcomeLabel = nullptr;
    engine::Text* statisticsLabel = nullptr;
    engine::Text* countdownLabel = nullptr;
    // The rows are rebuilt under it at each opening.
    engine::GameObject* gridObject = nullptr;

    void ShowScreen(bool p_Open) override;
    void ShareButton();
    void CloseDailyResultButton();

    // The puzzle shown: the one just finished, or today's.
    int PuzzleNumber() const { return _number; }

private:
    void UpdateScreenData();
    void UpdateCountdown();
    engine::Task C_Countdown();

    int _number = 0;
    engine::TaskHandle _countdownHandle;
};

} // namespace Tessory::Managers
