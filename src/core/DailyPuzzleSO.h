#pragma once

#include <string>
#include <vector>

#include "core/DayRanges.h"
#include "core/SavedGameSO.h"

namespace Tessory::Data {

// One finished daily puzzle: its guesses, top row first.
struct DailyResult {
    int number = 0;
    std::string word;
    std::vector<std::string> guesses;
    bool won = false;
    bool hardMode = false;

    template <typename Self, typename Visitor>
    static void Fields(Self& p_self, Visitor& p_visit) {
        p_visit("number", p_self.number);
        p_visit("word", p_self.word);
        p_visit("guesses", p_self.guesses);
        p_visit("won", p_self.won);
        p_visit("hardMode", p_self.hardMode);
    }
};

// The daily puzzle's own statistics. The counts stop at GameplayData::MAX_AMOUNT: once
// played reaches it nothing more is counted, so the counts always agree with each other.
// The streaks come from the days won (DailyPuzzleSO::StreakOn); currentStreak and
// lastWonNumber are written for older builds of the game, which read them.
struct DailyStatistics {
    int played = 0;
    int wins = 0;
    int currentStreak = 0;
    int maxStreak = 0;
    int lastWonNumber = 0;
    int hardModeWins = 0;
    // Wins by the row they took, 1 to 6.
    std::vector<int> distribution = std::vector<int>(6, 0);

    template <typename Self, typename Visitor>
    static void Fields(Self& p_self, Visitor& p_visit) {
        p_visit("played", p_self.played);
        p_visit("wins", p_self.wins);
        p_visit("currentStreak", p_self.currentStreak);
        p_visit("maxStreak", p_self.maxStreak);
        p_visit("lastWonNumber", p_self.lastWonNumber);
        p_visit("hardModeWins", p_self.hardModeWins);
        p_visit("distribution", p_self.distribution);
    }
};

// The daily puzzle's record: the board of the day being played (as the level's saved
// game keeps it, with the day's number), the finished days and the statistics.
//
// Every finished day is remembered in `finished`, kept as runs of days (DayRanges), so a
// day once finished is never played or counted again, whatever the clock says; the days
// won are kept the same way and give the streaks. Both stay bounded: past MAX_RUNS runs the
// oldest finished runs are joined (the days between count as finished too) and the oldest
// won runs are forgotten. Only the newest MAX_RESULTS results keep their rows for the
// pop-up and the share text.
class DailyPuzzleSO : public SavedGameSO {
public:
    static constexpr std::size_t MAX_RESULTS = 60;
    static constexpr std::size_t MAX_RUNS = 512;
    // The game writes a few kilobytes at most (MAX_RUNS runs of large numbers included): a
    // file beyond this is damage, refused before it is read.
    static constexpr std::size_t MAX_FILE_BYTES = 1u << 20;

    struct Extras {
        int puzzleNumber = 0;
        std::vector<DailyResult> results;
        DailyStatistics statistics;
        DayRanges finished;
        DayRanges won;

        // The two sets are written beside these, as "finishedDays" and "wonDays".
        template <typename Self, typename Visitor>
        static void Fields(Self& p_self, Visitor& p_visit) {
            p_visit("puzzleNumber", p_self.puzzleNumber);
            p_visit("results", p_self.results);
            p_visit("statistics", p_self.statistics);
        }
    };
    Extras daily;

    // The result of that day with its rows, or null (also for a finished day whose rows are
    // no longer kept: IsFinished tells).
    const DailyResult* ResultOf(int p_number) const;
    bool IsFinished(int p_number) const { return daily.finished.Contains(p_number); }
    // Records a finished day once (a day already finished stays as it was), updates the
    // statistics, clears the board and writes the file.
    void Finish(const DailyResult& p_result);
    // The streak on day p_today: the run of days won that holds today, or yesterday while
    // today is not finished; 0 after a loss today or a day without a win.
    int StreakOn(int p_today) const;

    void ResetData() override;
    std::string TypeName() const override { return "DailyPuzzleSO"; }
    std::size_t MaxFileBytes() const override { return MAX_FILE_BYTES; }
    nlohmann::ordered_json WriteJson() const override;
    // A record written before the finished days were kept has them made from its results
    // and its streak; days older than its oldest result count as finished when some results
    // were already dropped (its played count says so), so none is counted twice.
    void ReadJson(const nlohmann::ordered_json& p_json) override;
};

} // namespace Tessory::Data
