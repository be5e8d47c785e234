/*
 * Keeps the running totals of finished levels and turns them into JSON and back. RecordGame moves
 * the figures together so that they keep agreeing with each other, and Problem tests the same
 * agreement on loaded data before ReadJson accepts it. A new count or rule therefore concerns
 * RecordGame, ResetData and Problem alike.
 */
#include "core/StatisticsData.h"

#include <algorithm>

#include "core/GameplayData.h"
#include "platform/io/JsonFields.h"
#include "storage/SaveFiles.h"

namespace Tessory::Data {

namespace {
constexpr int MAX_COUNT = GameplayData::MAX_AMOUNT;
} // namespace

// Compares the letters of the rows but not their states. The sizes must match first, because this
// form of std::equal reads one p_rowWords element per row without knowing where that list ends.
bool FinishedGame::IsLossOf(int p_level, const std::string& p_levelWord,
                            const std::vector<std::string>& p_rowWords) const {
    if (outcome != E_GameOutcome::Lost || level != p_level || levelWord != p_levelWord ||
        rows.size() != p_rowWords.size()) {
        return false;
    }
    return std::equal(
        rows.begin(), rows.end(), p_rowWords.begin(),
        [](const FinishedRow& p_row, const std::string& p_word) { return p_row.letters == p_word; });
}

int StatisticsData::WinPercent() const {
    if (_gamesPlayed <= 0) {
        return 0;
    }
    const long long played = _gamesPlayed;
    // Adds half the divisor before dividing, with both sides doubled to stay in whole numbers: 1
    // win in 8 games is (200 + 8) / 16 = 13.
    return static_cast<int>((static_cast<long long>(_gamesWon) * 200 + played) / (2 * played));
}

void StatisticsData::RecordGame(const FinishedGame& p_game) {
    // A reveal after a loss is the same game as the loss, and it shows the rows better.
    const bool isRevealAfterLoss = p_game.outcome == E_GameOutcome::Skipped &&
                                   _lastGame.level == p_game.level &&
                                   _lastGame.outcome == E_GameOutcome::Lost;
    if (!isRevealAfterLoss) {
        _lastGame = p_game;
    }
    // Only the latest counted level is remembered, so this catches repeated ends of the same
    // level. The last game has already been updated above.
    if (p_game.level == _lastCountedLevel) {
        return;
    }
    // Set before the limit test, so the level is remembered even when the counts stand still.
    _lastCountedLevel = p_game.level;
    // Games played bound every other count (wins, each row, the streaks): once it stands at
    // the bound nothing more is counted, so no count passes it and the figures still agree.
    if (_gamesPlayed >= MAX_COUNT) {
        return;
    }
    _gamesPlayed += 1;
    // A win adds to the wins and to one distribution slot together, which keeps their sums equal;
    // row 3 goes to index 2. Anything else ends the streak.
    if (p_game.IsWon() && p_game.winRow >= 1 && p_game.winRow <= MAX_ROWS) {
        _gamesWon += 1;
        _guessDistribution[static_cast<std::size_t>(p_game.winRow - 1)] += 1;
        _currentStreak += 1;
        _bestStreak = std::max(_bestStreak, _currentStreak);
    } else {
        _currentStreak = 0;
    }
}

void StatisticsData::RecordAndSave(const FinishedGame& p_game) {
    RecordGame(p_game);
    SaveData();
}

// The constructor runs this too, so the distribution has its six zeros before RecordGame indexes
// it.
void StatisticsData::ResetData() {
    _gamesPlayed = 0;
    _gamesWon = 0;
    _currentStreak = 0;
    _bestStreak = 0;
    _guessDistribution.assign(MAX_ROWS, 0);
    _lastCountedLevel = 0;
    _lastGame = FinishedGame{};
}

void StatisticsData::SaveData() {
    SaveFiles::SaveToFile(*this, false);
}
void StatisticsData::LoadData() {
    SaveFiles::LoadFromFile(*this);
}
void StatisticsData::DeleteData() {
    ResetData();
    SaveFiles::DeleteFile(*this, false);
}

nlohmann::ordered_json StatisticsData::WriteJson() const {
    return engine::JsonFields::Write(*this);
}

void StatisticsData::ReadJson(const nlohmann::ordered_json& p_json) {
    // Reads into a copy, so a throw from the reader or from Problem's result leaves this object as
    // it was.
    StatisticsData read = *this;
    engine::JsonFields::Read(read, p_json);
    if (const std::string problem = read.Problem(); !problem.empty()) {
        throw engine::JsonError("StatisticsData::ReadJson(): " + problem);
    }
    *this = std::move(read);
}

std::string StatisticsData::Problem() const {
    if (_gamesPlayed < 0 || _gamesWon < 0 || _currentStreak < 0 || _bestStreak < 0 || _lastCountedLevel < 0) {
        return "a count is negative";
    }
    // The wins and streaks need no upper test of their own: the next check ties them to the games
    // played.
    if (_gamesPlayed > MAX_COUNT || _lastCountedLevel > MAX_COUNT) {
        return "a count is above " + std::to_string(MAX_COUNT);
    }
    if (_gamesWon > _gamesPlayed || _currentStreak > _bestStreak || _bestStreak > _gamesWon) {
        return "the counts do not add up";
    }
    if (_guessDistribution.size() != MAX_ROWS) {
        return "the distribution does not hold six rows";
    }
    // Six ints from a file can add up past the int range, hence long long.
    long long wins = 0;
    for (const int count : _guessDistribution) {
        if (count < 0) {
            return "a count is negative";
        }
        wins += count;
    }
    if (wins != _gamesWon) {
        return "the distribution does not add up to the wins";
    }
    const FinishedGame& last = _lastGame;
    // A fresh FinishedGame passes: no rows, Lost and winRow 0. A win must name its row and the
    // other outcomes must not.
    if (last.rows.size() > MAX_ROWS || last.winRow < 0 || last.winRow > MAX_ROWS || last.hints < 0 ||
        last.hints > 5 || last.outcome < E_GameOutcome::Won || last.outcome > E_GameOutcome::Skipped ||
        (last.IsWon() != (last.winRow > 0))) {
        return "the last game is not a game";
    }
    for (const FinishedRow& row : last.rows) {
        const bool lettersOk =
            row.letters.size() == 5 &&
            std::all_of(row.letters.begin(), row.letters.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
        const bool statesOk =
            row.states.size() == 5 && row.states.find_first_not_of("CIN") == std::string::npos;
        if (!lettersOk || !statesOk) {
            return "a row of the last game is not five letters and states";
        }
    }
    return {};
}

} // namespace Tessory::Data
