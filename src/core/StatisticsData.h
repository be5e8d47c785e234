#pragma once

#include <string>
#include <vector>

#include "storage/IDataContainer.h"
#include "storage/ISaveFile.h"

namespace Tessory::Data {

// One played row of a finished game: its letters and their states, one code a letter
// ('C' right place, 'I' in the word elsewhere, 'N' not in the word).
struct FinishedRow {
    std::string letters;
    std::string states;

    template <typename Self, typename Visitor>
    static void Fields(Self& p_self, Visitor& p_visit) {
        p_visit("letters", p_self.letters);
        p_visit("states", p_self.states);
    }
    friend bool operator==(const FinishedRow&, const FinishedRow&) = default;
};

enum class E_GameOutcome { Won = 0, Lost = 1, Skipped = 2 };

// How one level ended. A skip keeps only the rows the player guessed, not the revealed word.
struct FinishedGame {
    int level = 0;
    std::string levelWord;
    std::vector<FinishedRow> rows;
    E_GameOutcome outcome = E_GameOutcome::Lost;
    // 1 to 6 for a win, 0 otherwise.
    int winRow = 0;
    bool isHardMode = false;
    // Letters given by hints, one a position (0 to 5).
    int hints = 0;

    bool IsWon() const { return outcome == E_GameOutcome::Won; }
    bool IsEmpty() const { return level == 0; }
    // This game is the loss of that level's word on exactly those rows: a saved board that
    // holds them has ended, although its last row reads as typed.
    bool IsLossOf(int p_level, const std::string& p_levelWord,
                  const std::vector<std::string>& p_rowWords) const;

    template <typename Self, typename Visitor>
    static void Fields(Self& p_self, Visitor& p_visit) {
        p_visit("level", p_self.level);
        p_visit("levelWord", p_self.levelWord);
        p_visit("rows", p_self.rows);
        p_visit("outcome", p_self.outcome);
        p_visit("winRow", p_self.winRow);
        p_visit("isHardMode", p_self.isHardMode);
        p_visit("hints", p_self.hints);
    }
    friend bool operator==(const FinishedGame&, const FinishedGame&) = default;
};

// The player's record over every level: games played and won, streaks, the rows of the wins
// and the last finished game. Each level counts once, at its first end: a try again after a
// loss, or the reveal that follows it, changes only the last game.
class StatisticsData : public IDataContainer, public ISaveFile {
public:
    static constexpr int MAX_ROWS = 6;

    StatisticsData() { ResetData(); }

    int GamesPlayed() const { return _gamesPlayed; }
    int GamesWon() const { return _gamesWon; }
    int CurrentStreak() const { return _currentStreak; }
    int BestStreak() const { return _bestStreak; }
    // Wins in row 1 to 6, at index 0 to 5.
    const std::vector<int>& GuessDistribution() const { return _guessDistribution; }
    const FinishedGame& LastGame() const { return _lastGame; }
    // Whole percent of games won, to the nearest (a half up); 0 before the first game.
    int WinPercent() const;

    // Counts the game under the rules above and keeps it as the last game. The counts stop
    // at GameplayData::MAX_AMOUNT games played: from there on games are kept as the last
    // game but not counted. Changes memory only; SaveData writes it.
    void RecordGame(const FinishedGame& p_game);
    // RecordGame, then the file.
    void RecordAndSave(const FinishedGame& p_game);

    void ResetData() override;
    void SaveData() override;
    void LoadData() override;
    void DeleteData() override;

    std::string TypeName() const override { return "StatisticsData"; }
    nlohmann::ordered_json WriteJson() const override;
    // Throws engine::JsonError, changing nothing, on a field of the wrong type or figures
    // that cannot come from play (negative counts, more games than the bound of the counts,
    // more wins than games, a distribution that is not six rows, rows that are not five
    // letters and states).
    void ReadJson(const nlohmann::ordered_json& p_json) override;

    template <typename Self, typename Visitor>
    static void Fields(Self& p_self, Visitor& p_visit) {
        p_visit("_gamesPlayed", p_self._gamesPlayed);
        p_visit("_gamesWon", p_self._gamesWon);
        p_visit("_currentStreak", p_self._currentStreak);
        p_visit("_bestStreak", p_self._bestStreak);
        p_visit("_guessDistribution", p_self._guessDistribution);
        p_visit("_lastCountedLevel", p_self._lastCountedLevel);
        p_visit("_lastGame", p_self._lastGame);
    }

private:
    // Empty when the figures hold, else what broke.
    std::string Problem() const;

    int _gamesPlayed = 0;
    int _gamesWon = 0;
    int _currentStreak = 0;
    int _bestStreak = 0;
    std::vector<int> _guessDistribution;
    // The level whose end was counted last; its later ends are not counted again.
    int _lastCountedLevel = 0;
    FinishedGame _lastGame;
};

} // namespace Tessory::Data
