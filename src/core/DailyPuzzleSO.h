#pragma once

#include <string>
#include <vector>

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

// The daily puzzle's own statistics; the streak counts days won one after the other.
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
class DailyPuzzleSO : public SavedGameSO {
public:
    // Finished days kept, newest last; older ones only live on in the statistics.
    static constexpr std::size_t MAX_RESULTS = 60;

    struct Extras {
        int puzzleNumber = 0;
        std::vector<DailyResult> results;
        DailyStatistics statistics;

        template <typename Self, typename Visitor>
        static void Fields(Self& p_self, Visitor& p_visit) {
            p_visit("puzzleNumber", p_self.puzzleNumber);
            p_visit("results", p_self.results);
            p_visit("statistics", p_self.statistics);
        }
    };
    Extras daily;

    // The finished result of that day, or null.
    const DailyResult* ResultOf(int p_number) const;
    // Records a finished day once (a day already finished stays as it was), updates the
    // statistics, clears the board and writes the file.
    void Finish(const DailyResult& p_result);
    // The streak as it stands on p_today: broken once a day went by without a win.
    int StreakOn(int p_today) const;

    void ResetData() override;
    std::string TypeName() const override { return "DailyPuzzleSO"; }
    nlohmann::ordered_json WriteJson() const override;
    void ReadJson(const nlohmann::ordered_json& p_json) override;
};

} // namespace Tessory::Data
