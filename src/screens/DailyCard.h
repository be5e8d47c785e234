#pragma once

#include "platform/scene/Component.h"
#include "platform/scene/Task.h"
#include "platform/scene/TaskHandle.h"

class MultiTargetButton;

namespace engine {
class Text;
}

namespace Tessory::Managers {

// The dashboard's "DAILY" card: today's number, whether it is done, and the way in.
class DailyCard : public engine::Component {
public:
    engine::Text* titleLabel = nullptr;
    engine::Text* stateLabel = nullptr;
    MultiTargetButton* button = nullptr;

    // Today's number and state; again at the next midnight UTC while the card is shown.
    void Refresh();
    // Plays today's puzzle, or shows its result when it is done. No ads either way.
    void DailyButton();

private:
    engine::Task C_RefreshAt(double p_seconds);
    engine::TaskHandle _midnightHandle;
};

} // namespace Tessory::Managers
