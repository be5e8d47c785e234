/*
 * Shows the state of today's puzzle on a card and opens it on a tap. Refresh fills the labels and
 * also starts the timer that calls it again, so one call keeps the card current from day to day.
 */
#include "screens/DailyCard.h"

#include <string>

#include "core/DailyCalendar.h"
#include "core/DailyPuzzleManager.h"
#include "platform/io/WallClock.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Tasks.h"
#include "platform/ui/Text.h"
#include "screens/MultiTargetButton.h"
#include "screens/ScreensManager.h"

namespace Tessory::Managers {

void DailyCard::Refresh() {
    DailyPuzzleManager* daily = DailyPuzzleManager::Instance();
    const bool available = daily != nullptr && daily->IsAvailable();
    const int today = daily != nullptr ? daily->TodayNumber() : 0;
    if (titleLabel != nullptr) {
        titleLabel->text = available ? "DAILY #" + std::to_string(today) : "DAILY";
    }
    if (stateLabel != nullptr) {
        // Available implies that daily is not null, so the later cases may use it. Done is tested
        // before a started board, so a finished puzzle never reads as one to continue.
        stateLabel->text = !available                  ? "UNAVAILABLE"
                           : daily->IsDone(today)      ? "DONE \u2713"
                           : daily->HasBoardFor(today) ? "CONTINUE"
                                                       : "PLAY";
    }
    if (button != nullptr) {
        button->SetInteractable(available);
    }
    // A new day brings a new puzzle, also to a dashboard left open over midnight.
    const double seconds =
        static_cast<double>(Data::DailyCalendar::SecondsUntilNext(engine::WallClock::UtcNow()));
    _midnightHandle.Start(engine::StartRule::KillRunning, &gameObject(),
                          [this, seconds] { return C_RefreshAt(seconds); });
}

engine::Task DailyCard::C_RefreshAt(double p_seconds) {
    co_await engine::WaitForSeconds{p_seconds};
    Refresh();
}

void DailyCard::DailyButton() {
    DailyPuzzleManager* daily = DailyPuzzleManager::Instance();
    ScreensManager* screens = ScreensManager::Instance();
    // Checked again at the tap, since things may have changed after the last Refresh.
    if (daily == nullptr || screens == nullptr || !daily->IsAvailable()) {
        return;
    }
    if (daily->IsDone(daily->TodayNumber())) {
        screens->ShowScreen(E_ScreenName::DailyResult);
        return;
    }
    daily->SetPlaying(true);
    // Closes whatever is on top, so it has to run before the game screen is shown.
    screens->CloseCurrentScreen();
    screens->ShowScreen(E_ScreenName::Game);
}

} // namespace Tessory::Managers
