#include "core/DailyPuzzleSO.h"

#include <algorithm>

#include <spdlog/spdlog.h>

#include "core/GameplayData.h"
#include "core/WordListFile.h"
#include "platform/io/JsonFields.h"

namespace Tessory::Data {

namespace {

constexpr int MAX_COUNT = GameplayData::MAX_AMOUNT;

int Capped(long long p_value) {
    return static_cast<int>(std::clamp<long long>(p_value, 0, MAX_COUNT));
}

// The sets within their bounds (the days won are already among the finished ones) and the
// streak figures that follow from the days won.
void Settle(DailyPuzzleSO::Extras& p_daily) {
    p_daily.finished.JoinOldestBeyond(DailyPuzzleSO::MAX_RUNS);
    // Joining only adds days and dropping only removes wins: the days won stay finished.
    p_daily.won.DropOldestBeyond(DailyPuzzleSO::MAX_RUNS);
    DailyStatistics& stats = p_daily.statistics;
    stats.lastWonNumber = p_daily.won.Last();
    stats.currentStreak = Capped(p_daily.won.RunLengthEndingAt(stats.lastWonNumber));
    stats.maxStreak = Capped(std::max(stats.maxStreak, p_daily.won.LongestRun()));
}

// Newest MAX_RESULTS, one per day, oldest first.
void KeepNewestResults(std::vector<DailyResult>& p_results) {
    std::stable_sort(p_results.begin(), p_results.end(),
                     [](const DailyResult& p_a, const DailyResult& p_b) { return p_a.number < p_b.number; });
    p_results.erase(
        std::unique(p_results.begin(), p_results.end(),
                    [](const DailyResult& p_a, const DailyResult& p_b) { return p_a.number == p_b.number; }),
        p_results.end());
    if (p_results.size() > DailyPuzzleSO::MAX_RESULTS) {
        p_results.erase(p_results.begin(),
                        p_results.begin() +
                            static_cast<std::ptrdiff_t>(p_results.size() - DailyPuzzleSO::MAX_RESULTS));
    }
}

bool IsPlayable(const DailyResult& p_result) {
    if (!WordListFile::IsPlayableWord(p_result.word) || p_result.guesses.empty() ||
        p_result.guesses.size() > 6) {
        return false;
    }
    return std::all_of(p_result.guesses.begin(), p_result.guesses.end(),
                       [](const std::string& p_guess) { return WordListFile::IsPlayableWord(p_guess); });
}

// The finished and won days as the file keeps them, read (and type-checked) on their own.
struct DaySets {
    std::vector<std::vector<int>> finishedDays;
    std::vector<std::vector<int>> wonDays;

    template <typename Self, typename Visitor>
    static void Fields(Self& p_self, Visitor& p_visit) {
        p_visit("finishedDays", p_self.finishedDays);
        p_visit("wonDays", p_self.wonDays);
    }
};

} // namespace

const DailyResult* DailyPuzzleSO::ResultOf(int p_number) const {
    const auto it =
        std::find_if(daily.results.begin(), daily.results.end(),
                     [p_number](const DailyResult& p_result) { return p_result.number == p_number; });
    return it == daily.results.end() ? nullptr : &*it;
}

void DailyPuzzleSO::Finish(const DailyResult& p_result) {
    if (!daily.finished.Add(p_result.number)) {
        return; // finished before (or not a day at all): it stays as it was
    }
    daily.results.push_back(p_result);
    KeepNewestResults(daily.results);

    DailyStatistics& stats = daily.statistics;
    // At the bound nothing more is counted, so wins never pass played nor the rows the wins.
    const bool counted = stats.played < MAX_COUNT;
    if (counted) {
        stats.played += 1;
    }
    if (p_result.won) {
        daily.won.Add(p_result.number);
        if (counted) {
            stats.wins += 1;
            stats.hardModeWins += p_result.hardMode ? 1 : 0;
            stats.distribution.resize(6, 0);
            const auto row = std::clamp<std::size_t>(p_result.guesses.size(), 1, 6);
            stats.distribution[row - 1] += 1;
        }
    }
    Settle(daily);
    if (boardStatus) {
        boardStatus->Clear();
    }
    SaveData();
}

int DailyPuzzleSO::StreakOn(int p_today) const {
    if (daily.won.Contains(p_today)) {
        return Capped(daily.won.RunLengthAt(p_today));
    }
    if (daily.finished.Contains(p_today)) {
        return 0; // lost today
    }
    // Not played yet: yesterday's run still stands (it ends there, today not being won).
    return Capped(daily.won.RunLengthAt(p_today - 1));
}

void DailyPuzzleSO::ResetData() {
    SavedGameSO::ResetData();
    daily = Extras{};
}

nlohmann::ordered_json DailyPuzzleSO::WriteJson() const {
    nlohmann::ordered_json out = SavedGameSO::WriteJson();
    const nlohmann::ordered_json extras = engine::JsonFields::Write(daily);
    for (const auto& [key, value] : extras.items()) {
        out[key] = value;
    }
    out["finishedDays"] = daily.finished.ToPairs();
    out["wonDays"] = daily.won.ToPairs();
    return out;
}

void DailyPuzzleSO::ReadJson(const nlohmann::ordered_json& p_json) {
    // Both halves are checked before either changes, so a bad field leaves the record whole.
    Extras read = daily;
    engine::JsonFields::Read(read, p_json);
    DaySets sets;
    engine::JsonFields::Read(sets, p_json);
    SavedGameSO::ReadJson(p_json);

    // A hand-edited file may hold anything the right shape: numbers are kept within their
    // bounds, a day that is not a day is left out, a result the pop-up cannot draw keeps
    // only its day.
    DailyStatistics& stats = read.statistics;
    for (int* value : {&stats.played, &stats.wins, &stats.currentStreak, &stats.maxStreak,
                       &stats.lastWonNumber, &stats.hardModeWins}) {
        *value = Capped(*value);
    }
    stats.distribution.resize(6, 0);
    for (int& count : stats.distribution) {
        count = Capped(count);
    }

    std::vector<std::vector<int>> finishedDays;
    std::vector<std::vector<int>> wonDays;
    if (p_json.contains("finishedDays") || p_json.contains("wonDays")) {
        finishedDays = std::move(sets.finishedDays);
        wonDays = std::move(sets.wonDays);
    } else {
        // Written before the days were kept: its results and its streak are what it knows.
        for (const DailyResult& result : read.results) {
            if (result.won) {
                wonDays.push_back({result.number, result.number});
            }
        }
        if (stats.currentStreak > 0 && stats.lastWonNumber > 0) {
            wonDays.push_back(
                {std::max(stats.lastWonNumber - stats.currentStreak + 1, 1), stats.lastWonNumber});
        }
        const auto oldest = std::min_element(
            read.results.begin(), read.results.end(),
            [](const DailyResult& p_a, const DailyResult& p_b) { return p_a.number < p_b.number; });
        if (oldest != read.results.end() && oldest->number > 1 &&
            static_cast<std::size_t>(stats.played) > read.results.size()) {
            finishedDays.push_back({1, oldest->number - 1});
        }
    }
    // A day with a result, and a day won, is finished whatever the sets say.
    for (const DailyResult& result : read.results) {
        finishedDays.push_back({result.number, result.number});
    }
    finishedDays.insert(finishedDays.end(), wonDays.begin(), wonDays.end());
    const std::size_t skipped = read.finished.FromPairs(finishedDays) + read.won.FromPairs(wonDays);
    if (skipped > 0) {
        spdlog::error("[DailyPuzzle] {} finished or won days that are not days were left out", skipped);
    }
    Settle(read);

    KeepNewestResults(read.results);
    for (DailyResult& result : read.results) {
        if (!IsPlayable(result)) {
            spdlog::error(
                "[DailyPuzzle] The result of puzzle {} cannot be shown; kept as a finished day only",
                result.number);
            result.word.clear();
            result.guesses.clear();
        }
    }
    daily = std::move(read);
}

} // namespace Tessory::Data
