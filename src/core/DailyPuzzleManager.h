#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/DailyPuzzleSO.h"
#include "core/ShareText.h"
#include "platform/scene/Component.h"
#include "platform/scene/Singleton.h"

namespace Tessory::Managers {

// The daily puzzle: today's number and word, its saved board, the finished days and the
// statistics. The board plays it on the game screen while IsPlaying; it pays no coins,
// raises no intelligence and shows no ads.
class DailyPuzzleManager : public engine::Component, public engine::Singleton<DailyPuzzleManager> {
public:
    static constexpr const char* FOLDER_NAME = "DailyDatabase";
    static constexpr const char* FILE_NAME = "English.txt";

    Data::DailyPuzzleSO& Record() { return *_record; }
    const Data::DailyPuzzleSO& Record() const { return *_record; }

    // Today's number, from the wall clock in UTC.
    int TodayNumber() const;
    // The word of that day's puzzle; empty when the daily list cannot be read.
    std::string WordOf(int p_number);
    bool IsAvailable();
    bool IsDone(int p_number) const { return _record->IsFinished(p_number); }

    // A board of that day that is not finished yet. A board saved on another day, earlier
    // or later (a clock set back), is not that day's.
    bool HasBoardFor(int p_number) const;
    // Today's board has a judged row.
    bool HasJudgedRowToday() const;

    // The game screen plays the daily puzzle instead of the level while this is set.
    bool IsPlaying() const { return _isPlaying; }
    void SetPlaying(bool p_playing) { _isPlaying = p_playing; }

    // The day the result pop-up shows: the one just finished, which after midnight is no
    // longer today. Taken (and forgotten) by the pop-up; today's without one.
    void ShowResultOf(int p_number) { _resultNumber = p_number; }
    int TakeResultNumber();

    // The board of day p_number, written now.
    void SaveBoard(int p_number, std::shared_ptr<BoardStatus> p_board, std::string p_word,
                   std::shared_ptr<std::vector<HintStatus>> p_hints);
    void Finish(int p_number, std::string p_word, std::vector<std::string> p_guesses, bool p_won,
                bool p_hardMode);

    // The share of that day's result, as a level's is written: "Fivefold Daily 73 3/6"
    // ("X/6" when lost, "*" after it in hard mode), then a line of squares a guess. Empty
    // before the day is finished.
    std::string ShareText(int p_number, const Managers::ShareText::Squares& p_squares);

private:
    void Awake() override;
    void OnDestroy() override;

    std::unique_ptr<Data::DailyPuzzleSO> _record = std::make_unique<Data::DailyPuzzleSO>();
    std::vector<std::string> _words;
    bool _wordsRead = false;
    bool _isPlaying = false;
    int _resultNumber = 0;
};

} // namespace Tessory::Managers
