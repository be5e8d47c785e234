/*
 * Applies level completions, hints and rewards to the player's progress. Amounts pass through
 * Bounded, so they stay inside the ranges that ContentProblem accepts. A changing call first
 * records the old values a screen needs, then updates the fields and saves. Where it also raises
 * an event, that comes after the save, so listeners run once the new state is stored.
 */
#include "core/GameplayData.h"

#include "assets/DataManager.h"
#include "platform/io/JsonFields.h"

#include <fmt/format.h>

#include <algorithm>

namespace Tessory::Data {
namespace {
// p_value + p_add kept within [0, p_max]; the sum is taken in 64 bits, so it cannot wrap.
int Bounded(int p_value, long long p_add, int p_max) {
    return static_cast<int>(std::clamp<long long>(static_cast<long long>(p_value) + p_add, 0, p_max));
}
} // namespace

int GameplayData::IntelligenceAward(E_CompleteType p_CompleteType) {
    const int type = static_cast<int>(p_CompleteType);
    if (type < 0 || type > static_cast<int>(E_CompleteType::Skip)) {
        return 0;
    }
    // FirstTry gives 6 rows, 17 * 6 = 102, and SixthTry gives 1 row, 17. Skip has the value 6, so
    // the plain subtraction would award it 0; it is set to 1 row instead.
    const int freeRows = p_CompleteType == E_CompleteType::Skip ? 1 : 6 - type;
    return IQ_BASE_POINTS * freeRows;
}

void GameplayData::CompleteLevel(E_CompleteType p_CompleteType) {
    // Both are taken before the fields change, since the result screens animate from them.
    ResultBaseIntelligence = _intelligence;
    PreviousLevel = _currentLevel;
    _currentLevel = Bounded(_currentLevel, 1, MAX_AMOUNT);
    _chapterProgress += 1;
    _intelligence = Bounded(_intelligence, IntelligenceAward(p_CompleteType), MAX_AMOUNT);
    // Progress rests at 5 after the fifth level, which keeps IsChapterComplete true until the next
    // completion. That one makes it 6, which moves on the chapter and restarts progress at 1, not
    // 0.
    if (_chapterProgress == LEVELS_PER_CHAPTER) {
        PreviousCoins = _coins;
        _coins = Bounded(_coins, CHAPTER_COINS, MAX_AMOUNT);
        SaveData();
    }
    if (_chapterProgress > LEVELS_PER_CHAPTER) {
        // The completed level is the first of the new chapter.
        _currentChapter = Bounded(_currentChapter, 1, MAX_CHAPTER);
        _chapterProgress = 1;
    }
    SaveData();
}

void GameplayData::UseHint() {
    PreviousCoins = _coins;
    // A balance below the cost ends at 0: 100 coins give 0, not -25.
    _coins = Bounded(_coins, -HINT_COST, MAX_AMOUNT);
    SaveData();
    OnHintUsed.Raise();
    OnCoinsModify.Raise(_coins);
}

// Raises no event: the new balance is announced when UpdateCoinsValue is called, with
// PreviousCoins still holding the amount before the reward.
void GameplayData::EarnCoins(E_EarnCoinsType p_Type) {
    PreviousCoins = _coins;
    if (p_Type == E_EarnCoinsType::ResultClaim) {
        _coins = Bounded(_coins, RESULT_CLAIM_COINS, MAX_AMOUNT);
    } else if (p_Type == E_EarnCoinsType::ChapterCompleted) {
        _coins = Bounded(_coins, CHAPTER_COINS, MAX_AMOUNT);
    }
    SaveData();
}

void GameplayData::UpdateCoinsValue() {
    OnCoinsModify.Raise(_coins);
}

void GameplayData::AddIntelligence(int p_Value) {
    _intelligence = Bounded(_intelligence, p_Value, MAX_AMOUNT);
    SaveData();
    OnIntelligenceModify.Raise(_intelligence);
}

void GameplayData::SetTutorialAsShown() {
    _wasTutorialShown = true;
    SaveData();
}

void GameplayData::ResetData() {
    // Changes memory only, and the constructor relies on it for the starting values.
    _wasTutorialShown = false;
    _currentLevel = 1;
    _currentChapter = 1;
    _chapterProgress = 0;
    _coins = START_COINS;
    _intelligence = 0;
}

void GameplayData::SaveData() {
    DataManager::SaveToFile(*this, false);
}
void GameplayData::LoadData() {
    DataManager::LoadFromFile(*this);
}

void GameplayData::DeleteData() {
    ResetData();
    DataManager::DeleteFile(*this, false);
}

nlohmann::ordered_json GameplayData::WriteJson() const {
    return engine::JsonFields::Write(*this);
}
void GameplayData::ReadJson(const nlohmann::ordered_json& p_json) {
    engine::JsonFields::Read(*this, p_json);
}

std::string GameplayData::ContentProblem() const {
    const struct {
        const char* name;
        int value;
        int min;
        int max;
    } fields[] = {
        {"_currentLevel", _currentLevel, 1, MAX_AMOUNT},
        {"_currentChapter", _currentChapter, 1, MAX_CHAPTER},
        {"_chapterProgress", _chapterProgress, 0, LEVELS_PER_CHAPTER},
        {"_coins", _coins, 0, MAX_AMOUNT},
        {"_intelligence", _intelligence, 0, MAX_AMOUNT},
    };
    // Reports the first field out of range, in the order listed; an empty string means all are in
    // range.
    for (const auto& field : fields) {
        if (field.value < field.min || field.value > field.max) {
            return fmt::format("GameplayData::ContentProblem(): {} is {}, outside {} to {}", field.name,
                               field.value, field.min, field.max);
        }
    }
    return {};
}

} // namespace Tessory::Data
