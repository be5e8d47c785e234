/*
 * Presents one daily puzzle's outcome and counts down to the next. Opening picks the puzzle
 * number, fills the labels, rebuilds the rows of tiles and then starts a coroutine that rewrites
 * the countdown each second; closing stops it. The number picked at opening is kept in _number, so
 * sharing later uses the same puzzle as the one on show.
 */
#include "screens/DailyResultScreen.h"

#include <fmt/format.h>

#include "core/DailyCalendar.h"
#include "core/DailyPuzzleManager.h"
#include "core/GuessEvaluation.h"
#include "platform/io/Clipboard.h"
#include "platform/io/WallClock.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Text.h"
#include "screens/BoardPalette.h"
#include "screens/ScreenTheme.h"
#include "screens/ScreensManager.h"
#include "screens/Toast.h"

namespace Tessory::Managers {

namespace {
constexpr float TILE = 84;
constexpr float GAP = 10;
} // namespace

void DailyResultScreen::ShowScreen(bool p_Open) {
    ScreenBase::ShowScreen(p_Open);
    if (!p_Open) {
        // The countdown loop has no end of its own, so closing has to stop it.
        _countdownHandle.Kill();
        return;
    }
    UpdateScreenData();
    // KillRunning replaces a loop that is still running, so opening twice without a close does not
    // leave two of them.
    _countdownHandle.Start(engine::StartRule::KillRunning, &gameObject(), [this] { return C_Countdown(); });
}

void DailyResultScreen::UpdateScreenData() {
    DailyPuzzleManager* daily = DailyPuzzleManager::Instance();
    if (daily == nullptr) {
        return;
    }
    _number = daily->TakeResultNumber();
    const Data::DailyPuzzleSO& record = daily->Record();
    const Data::DailyResult* result = record.ResultOf(_number);
    if (titleLabel != nullptr) {
        titleLabel->text = "DAILY #" + std::to_string(_number);
    }
    if (outcomeLabel != nullptr) {
        // The record can know a puzzle as finished without holding its result, so a null result
        // has two texts.
        if (result == nullptr) {
            outcomeLabel->text = record.IsFinished(_number) ? "Finished" : "Not played yet";
        } else if (result->guesses.empty()) {
            // Tested before won, since without guesses a win would read "Solved in 0/6".
            outcomeLabel->text = "Finished";
        } else if (result->won) {
            outcomeLabel->text = fmt::format("Solved in {}/6{}", result->guesses.size(),
                                             result->hardMode ? " in hard mode" : "");
        } else {
            outcomeLabel->text = "The word was " + result->word;
        }
    }
    const Data::DailyStatistics& stats = record.daily.statistics;
    if (statisticsLabel != nullptr) {
        const long long played = stats.played;
        // Adding half of played rounds to the nearest whole percent: 2 wins of 3 give (200 + 1) /
        // 3 = 67, where plain division would give 66. With nothing played it is 0, which also
        // avoids dividing by zero.
        const long long percent = played > 0 ? (stats.wins * 100LL + played / 2) / played : 0;
        statisticsLabel->text = fmt::format("Played {}   Won {}%   Streak {}   Best {}", stats.played,
                                            percent, record.StreakOn(_number), stats.maxStreak);
        if (stats.hardModeWins > 0) {
            statisticsLabel->text += fmt::format("   Hard {}", stats.hardModeWins);
        }
    }

    // The board in colours, a row of tiles per guess.
    if (gridObject != nullptr) {
        for (const auto& child : gridObject->Children()) {
            engine::GameObject::Destroy(*child);
        }
        // Without a result the grid stays empty.
        if (result != nullptr) {
            const auto rows = static_cast<float>(result->guesses.size());
            for (std::size_t r = 0; r < result->guesses.size(); ++r) {
                std::string states;
                // The colours are worked out again from the word and the guess, one character per
                // letter in the form Tiles takes.
                for (const E_LetterState state :
                     GuessEvaluation::Evaluate(result->word, result->guesses[r])) {
                    states += state == E_LetterState::CorrectSpot     ? 'C'
                              : state == E_LetterState::IncorrectSpot ? 'I'
                                                                      : 'N';
                }
                // Centres the rows on the grid, the first guess on top. Rows are 84 + 10 = 94
                // apart, so four guesses sit at 141, 47, -47 and -141. rows is a float so that the
                // half step survives the division.
                const float y = ((rows - 1) / 2 - static_cast<float>(r)) * (TILE + GAP);
                ScreenTheme::Tiles(*gridObject, "Row" + std::to_string(r), result->guesses[r], states,
                                   {0.5f, 0.5f}, {0, y}, TILE, GAP);
            }
        }
    }
    // Fills the label at once; the coroutine first writes it at the next whole second.
    UpdateCountdown();
}

void DailyResultScreen::UpdateCountdown() {
    if (countdownLabel != nullptr) {
        countdownLabel->text =
            "NEXT PUZZLE IN " + Data::DailyCalendar::Countdown(
                                    Data::DailyCalendar::SecondsUntilNext(engine::WallClock::UtcNow()));
    }
}

engine::Task DailyResultScreen::C_Countdown() {
    for (;;) {
        // To the next whole second of the wall clock, so the label ticks with it.
        const auto now = engine::WallClock::UtcNow();
        // At 0.3 s into a second the wait is 0.7 s. The clock is read anew each round, so late
        // frames do not add up to a drift.
        const auto intoSecond = now - std::chrono::floor<std::chrono::seconds>(now);
        co_await engine::WaitForSeconds{1.0 - std::chrono::duration<double>(intoSecond).count()};
        UpdateCountdown();
    }
}

void DailyResultScreen::ShareButton() {
    DailyPuzzleManager* daily = DailyPuzzleManager::Instance();
    if (daily == nullptr) {
        return;
    }
    // The squares come from the palette in use at the moment of the tap.
    const std::string text = daily->ShareText(_number, BoardPalette::Current().ShareSquares());
    // With no text the clipboard keeps its content and no toast claims a copy.
    if (text.empty()) {
        return;
    }
    engine::Clipboard::SetText(text);
    Toast::Show(COPIED);
}

void DailyResultScreen::CloseDailyResultButton() {
    // CloseCurrentScreen acts on whatever is current, so without this check a tap arriving after
    // another screen took over would close that one.
    if (ScreensManager* screens = ScreensManager::Instance();
        screens != nullptr && screens->CurrentScreen() == this) {
        screens->CloseCurrentScreen();
    }
}

} // namespace Tessory::Managers
