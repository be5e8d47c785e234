#pragma once

#include <string>

#include "platform/scene/Component.h"

class MultiTargetButton;

namespace engine {
class Text;
}

namespace Tessory::Managers {

// The dashboard's "DAILY" card: today's number and date, whether it is done (then the time to
// the next one), and the way in. It follows the wall clock while it is shown, so a dashboard
// left open over midnight UTC offers the new puzzle at once.
class DailyCard : public engine::Component {
public:
    // The two lines of the card, from its middle.
    static constexpr float UPPER_LINE_Y = 20;
    static constexpr float LOWER_LINE_Y = -34;

    engine::Text* titleLabel = nullptr;
    engine::Text* dateLabel = nullptr;
    engine::Text* stateLabel = nullptr;
    // "NEXT IN 14:59:53" while today's is done, else empty.
    engine::Text* countdownLabel = nullptr;
    MultiTargetButton* button = nullptr;

    // Today's number, date and state, from the wall clock now.
    void Refresh();
    // Plays today's puzzle, or shows its result when it is done. No ads either way.
    void DailyButton();

    // "Fri 14 Mar 2025": the UTC day of puzzle p_number.
    static std::string DateOf(int p_number);

private:
    void Update() override;

    // What the labels show: the puzzle's number and, while it is done, the countdown's second.
    int _shownNumber = 0;
    long long _shownSecondsLeft = -1;
    // Game time of the next frame the card must see, for the idle window.
    double _wakeAt = 0;
};

} // namespace Tessory::Managers
