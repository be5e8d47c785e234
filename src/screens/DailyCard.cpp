/*
 * Shows the daily puzzle on the dashboard and keeps it in step with the wall clock. Refresh reads
 * the clock and the puzzle manager, writes the labels and records the number and countdown second
 * it has shown. Update compares the clock with those two records, calls Refresh when one differs
 * and books the next wakeup. DailyButton asks the manager afresh instead of relying on what the
 * labels say.
 */
#include "screens/DailyCard.h"

#include <chrono>
#include <string>

#include <fmt/format.h>

#include "core/DailyCalendar.h"
#include "core/DailyPuzzleManager.h"
#include "platform/io/WallClock.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/RectTransform.h"
#include "platform/scene/Time.h"
#include "platform/scene/Wakeups.h"
#include "platform/ui/Text.h"
#include "screens/MultiTargetButton.h"
#include "screens/ScreensManager.h"

namespace Tessory::Managers {

namespace {
// Indexed by weekday::c_encoding, which counts from Sunday as 0, so the order matters.
constexpr const char* WEEKDAYS[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* MONTHS[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
} // namespace

std::string DailyCard::DateOf(int p_number) {
    using namespace std::chrono;
    // Puzzle 1 falls on FIRST_DAY itself, hence the minus 1: puzzle 8 is seven days later, on the
    // same weekday. Numbers below 1 are raised to 1 and give the first day.
    const sys_days day = Data::DailyCalendar::FIRST_DAY + days{std::max(p_number, 1) - 1};
    const year_month_day date{day};
    return fmt::format("{} {} {} {}", WEEKDAYS[weekday{day}.c_encoding()], static_cast<unsigned>(date.day()),
                       MONTHS[static_cast<unsigned>(date.month()) - 1], static_cast<int>(date.year()));
}

void DailyCard::Refresh() {
    DailyPuzzleManager* daily = DailyPuzzleManager::Instance();
    const bool available = daily != nullptr && daily->IsAvailable();
    // One reading serves both the number and the seconds, so they cannot fall on different sides
    // of midnight.
    const auto now = engine::WallClock::UtcNow();
    const int today = Data::DailyCalendar::PuzzleNumber(now);
    const bool done = available && daily->IsDone(today);
    const long long secondsLeft = Data::DailyCalendar::SecondsUntilNext(now);
    _shownNumber = today;
    // -1 means that no countdown is on show; Update takes any value from 0 up as a running one.
    _shownSecondsLeft = done ? secondsLeft : -1;
    if (titleLabel != nullptr) {
        titleLabel->text = available ? "DAILY #" + std::to_string(today) : "DAILY";
    }
    if (dateLabel != nullptr) {
        dateLabel->text = available ? DateOf(today) : "";
    }
    if (stateLabel != nullptr) {
        // Unavailable must be tested first: daily may be null then, and the last test dereferences
        // it.
        stateLabel->text = !available                  ? "UNAVAILABLE"
                           : done                      ? "DONE \u2713"
                           : daily->HasBoardFor(today) ? "CONTINUE"
                                                       : "PLAY";
    }
    if (countdownLabel != nullptr) {
        countdownLabel->text = done ? "NEXT IN " + Data::DailyCalendar::Countdown(secondsLeft) : "";
    }
    if (stateLabel != nullptr) {
        // Level with the number while the countdown is under it, else in the middle.
        stateLabel->gameObject().Rect().anchoredPosition.y = done ? UPPER_LINE_Y : 0;
    }
    if (button != nullptr) {
        button->SetInteractable(available);
    }
}

void DailyCard::Update() {
    const auto now = engine::WallClock::UtcNow();
    const bool counting = _shownSecondsLeft >= 0;
    // A new number always counts as a change; the seconds matter just while the countdown shows,
    // so an unfinished puzzle does not rewrite its labels every second.
    const bool changed = Data::DailyCalendar::PuzzleNumber(now) != _shownNumber ||
                         (counting && Data::DailyCalendar::SecondsUntilNext(now) != _shownSecondsLeft);
    if (changed) {
        Refresh();
    }
    // The idle window sleeps until its next deadline: the next second of the countdown, or the
    // next midnight; the wall clock is compared again then, whatever it did meanwhile. One
    // deadline at a time, asked again each frame until it has passed.
    if (changed || engine::Time::time() >= _wakeAt) {
        const auto intoSecond = now - std::chrono::floor<std::chrono::seconds>(now);
        const double toNextSecond = 1.0 - std::chrono::duration<double>(intoSecond).count();
        // At 0.25 s into a second toNextSecond is 0.75, which is the whole wait while counting.
        // Otherwise the current, partly used second is taken off the total: with 10 seconds left
        // the wait is 9 + 0.75 = 9.75.
        const double wait =
            _shownSecondsLeft >= 0
                ? toNextSecond
                : static_cast<double>(Data::DailyCalendar::SecondsUntilNext(now) - 1) + toNextSecond;
        _wakeAt = engine::Time::time() + wait;
    }
    engine::Wakeups::At(_wakeAt);
}

void DailyCard::DailyButton() {
    DailyPuzzleManager* daily = DailyPuzzleManager::Instance();
    ScreensManager* screens = ScreensManager::Instance();
    if (daily == nullptr || screens == nullptr || !daily->IsAvailable()) {
        return;
    }
    // The result opens without closing the current screen, so it lies over the dashboard; the way
    // into the game below closes that screen first.
    if (daily->IsDone(daily->TodayNumber())) {
        screens->ShowScreen(E_ScreenName::DailyResult);
        return;
    }
    // Set before the game screen is shown, so the flag already holds when that screen opens.
    daily->SetPlaying(true);
    screens->CloseCurrentScreen();
    screens->ShowScreen(E_ScreenName::Game);
}

} // namespace Tessory::Managers
