#pragma once

#include "platform/scene/Event.h"
#include "storage/IDataContainer.h"
#include "storage/ISaveFile.h"

namespace Tessory::Data {

enum class E_CompleteType {
    FirstTry = 0,
    SecondTry = 1,
    ThirdTry = 2,
    FourthTry = 3,
    FifthTry = 4,
    SixthTry = 5,
    Skip = 6
};
enum class E_EarnCoinsType { ResultClaim = 0, ChapterCompleted = 1 };

// The player's progress. Every change is written to its save file before the call returns.
class GameplayData : public IDataContainer, public ISaveFile {
public:
    static constexpr int HINT_COST = 125;
    static constexpr int IQ_BASE_POINTS = 17;
    static constexpr int LEVELS_PER_CHAPTER = 5;
    static constexpr int RESULT_CLAIM_COINS = 125;
    static constexpr int CHAPTER_COINS = 50;
    static constexpr int START_COINS = 500;
    // The largest level, coin balance and intelligence: sums stop here instead of overflowing,
    // and a file holding more (or a negative amount) is damaged.
    static constexpr int MAX_AMOUNT = 999'999'999;
    static constexpr int MAX_CHAPTER = MAX_AMOUNT / LEVELS_PER_CHAPTER + 1;

    static inline engine::Event<> OnHintUsed;
    static inline engine::Event<int> OnCoinsModify;
    static inline engine::Event<int> OnIntelligenceModify;

    GameplayData() { ResetData(); }

    bool WasTutorialShown() const { return _wasTutorialShown; }
    int CurrentLevel() const { return _currentLevel; }
    int CurrentChapter() const { return _currentChapter; }
    int ChapterProgress() const { return _chapterProgress; }
    int Coins() const { return _coins; }
    int Intelligence() const { return _intelligence; }
    bool IsChapterComplete() const { return _chapterProgress == LEVELS_PER_CHAPTER; }
    bool CanUseHint() const { return _coins >= HINT_COST; }

    // The moment before the last change, for the screens that animate from it; not saved.
    int PreviousCoins = 0;
    int ResultBaseIntelligence = 0;
    int PreviousLevel = 0;

    // Intelligence award of a completion: 17 for every row still free, the winning one
    // included; a skip counts as the sixth row. Values outside the enum award nothing.
    static int IntelligenceAward(E_CompleteType p_CompleteType);

    void CompleteLevel(E_CompleteType p_CompleteType);
    void UseHint();
    void EarnCoins(E_EarnCoinsType p_Type);
    void UpdateCoinsValue();
    void AddIntelligence(int p_Value);
    void SetTutorialAsShown();

    void ResetData() override;
    void SaveData() override;
    void LoadData() override;
    void DeleteData() override;

    std::string TypeName() const override { return "GameplayData"; }
    nlohmann::ordered_json WriteJson() const override;
    void ReadJson(const nlohmann::ordered_json& p_json) override;
    // Level 1 to MAX_AMOUNT, chapter 1 to MAX_CHAPTER, chapter progress 0 to 5, coins and
    // intelligence 0 to MAX_AMOUNT.
    std::string ContentProblem() const override;

    template <typename Self, typename Visitor>
    static void Fields(Self& p_self, Visitor& p_visit) {
        p_visit("_wasTutorialShown", p_self._wasTutorialShown);
        p_visit("_currentLevel", p_self._currentLevel);
        p_visit("_currentChapter", p_self._currentChapter);
        p_visit("_chapterProgress", p_self._chapterProgress);
        p_visit("_coins", p_self._coins);
        p_visit("_intelligence", p_self._intelligence);
    }

private:
    bool _wasTutorialShown = false;
    int _currentLevel = 1;
    int _currentChapter = 1;
    int _chapterProgress = 0;
    int _coins = START_COINS;
    int _intelligence = 0;
};

} // namespace Tessory::Data
