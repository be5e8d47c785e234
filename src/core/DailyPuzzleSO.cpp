/*
 * Extends the saved game with the daily puzzle's number, results and statistics, all kept in one
 * file. Finish is where a day closes: it adds the result, updates the statistics, clears the board
 * and saves. The statistics are counted up there and never recomputed from the results, since old
 * results are dropped. ReadJson brings loaded values into the ranges that the other methods rely
 * on.
 */
#include "core/DailyPuzzleSO.h"

#include <algorithm>

#include <spdlog/spdlog.h>

#include "core/WordListFile.h"
#include "platform/io/JsonFields.h"

namespace Tessory::Data {

const DailyResult* DailyPuzzleSO::ResultOf(int p_number) const {
    const auto it =
        std::find_if(daily.results.begin(), daily.results.end(),
                     [p_number](const DailyResult& p_result) { return p_result.number == p_number; });
    return it == daily.results.end() ? nullptr : &*it;
}

void DailyPuzzleSO::Finish(const DailyResult& p_result) {
    if (ResultOf(p_result.number) != nullptr) {
        return;
    }
    daily.results.push_back(p_result);
    // Sorted by number before trimming, so the lowest numbers are at the front and go first: with
    // 61 results, one is erased.
    std::sort(daily.results.begin(), daily.results.end(),
              [](const DailyResult& p_a, const DailyResult& p_b) { return p_a.number < p_b.number; });
    if (daily.results.size() > MAX_RESULTS) {
        daily.results.erase(daily.results.begin(),
                            daily.results.begin() +
                                static_cast<std::ptrdiff_t>(daily.results.size() - MAX_RESULTS));
    }

    DailyStatistics& stats = daily.statistics;
    stats.played += 1;
    if (p_result.won) {
        stats.wins += 1;
        // Must run before lastWonNumber changes. With puzzle 41 as the last win and a streak of 4,
        // winning 42 makes it 5; winning 43 instead starts again at 1.
        stats.currentStreak = stats.lastWonNumber == p_result.number - 1 ? stats.currentStreak + 1 : 1;
        // The maximum keeps a win on an earlier day from moving the last won number back.
        stats.lastWonNumber = std::max(stats.lastWonNumber, p_result.number);
        stats.maxStreak = std::max(stats.maxStreak, stats.currentStreak);
        stats.hardModeWins += p_result.hardMode ? 1 : 0;
        stats.distribution.resize(6, 0);
        // A win in three guesses counts at index 2. The clamp keeps the index within the six
        // entries whatever the number of guesses.
        const auto row = std::clamp<std::size_t>(p_result.guesses.size(), 1, 6);
        stats.distribution[row - 1] += 1;
    } else {
        stats.currentStreak = 0;
    }
    if (boardStatus) {
        boardStatus->Clear();
    }
    // Saved last, so the result, the statistics and the cleared board reach the file together.
    SaveData();
}

// With puzzle 41 as the last win, the streak shows on days 41 and 42 and reads 0 on day 43,
// although the stored value is unchanged.
int DailyPuzzleSO::StreakOn(int p_today) const {
    const int last = daily.statistics.lastWonNumber;
    // Won today or yesterday: the streak still stands. A win "from the future" (a clock set
    // back) does not count for today.
    return last == p_today || last == p_today - 1 ? daily.statistics.currentStreak : 0;
}

void DailyPuzzleSO::ResetData() {
    SavedGameSO::ResetData();
    daily = Extras{};
}

nlohmann::ordered_json DailyPuzzleSO::WriteJson() const {
    nlohmann::ordered_json out = SavedGameSO::WriteJson();
    const nlohmann::ordered_json extras = engine::JsonFields::Write(daily);
    // The extra fields go on the same level as the saved game's own, so a key used by both would
    // be overwritten here.
    for (const auto& [key, value] : extras.items()) {
        out[key] = value;
    }
    return out;
}

namespace {
// Needs a playable word and one to six guesses that are all playable too; ShareText evaluates
// every guess against the word.
bool IsPlayable(const DailyResult& p_result) {
    if (!WordListFile::IsPlayableWord(p_result.word) || p_result.guesses.empty() ||
        p_result.guesses.size() > 6) {
        return false;
    }
    return std::all_of(p_result.guesses.begin(), p_result.guesses.end(),
                       [](const std::string& p_guess) { return WordListFile::IsPlayableWord(p_guess); });
}
} // namespace

void DailyPuzzleSO::ReadJson(const nlohmann::ordered_json& p_json) {
    // Both halves are checked before either changes, so a bad field leaves the record whole.
    Extras read = daily;
    engine::JsonFields::Read(read, p_json);
    SavedGameSO::ReadJson(p_json);

    // A hand-edited file may hold anything the right shape: a result the pop-up cannot draw
    // is dropped (its day still counts as finished if it names one), numbers stay >= 0.
    for (DailyResult& result : read.results) {
        if (!IsPlayable(result)) {
            spdlog::error(
                "[DailyPuzzle] The result of puzzle {} cannot be shown; kept as a finished day only",
                result.number);
            // The number stays, so ResultOf still finds the day; the empty guesses are what
            // ShareText tests for.
            result.word.clear();
            result.guesses.clear();
        }
    }
    DailyStatistics& stats = read.statistics;
    for (int* value : {&stats.played, &stats.wins, &stats.currentStreak, &stats.maxStreak,
                       &stats.lastWonNumber, &stats.hardModeWins}) {
        *value = std::max(*value, 0);
    }
    // Brought to six entries first, so missing ones become 0 and extra ones are cut before the
    // counts are clamped.
    stats.distribution.resize(6, 0);
    for (int& count : stats.distribution) {
        count = std::max(count, 0);
    }
    daily = std::move(read);
}

} // namespace Tessory::Data
