#include "core/GameplayData.h"

#include "assets/DataManager.h"
#include "platform/io/JsonFields.h"

namespace Tessory::Data {

int GameplayData::IntelligenceAward(E_CompleteType p_CompleteType) {
    const int type = static_cast<int>(p_CompleteType);
    if (type < 0 || type > static_cast<int>(E_CompleteType::Skip)) {
        return 0;
    }
    const int freeRows = p_CompleteType == E_CompleteType::Skip ? 1 : 6 - type;
    return IQ_BASE_POINTS * freeRows;
}

void GameplayData::CompleteLevel(E_CompleteType p_CompleteType) {
    ResultBaseIntelligence = _intelligence;
    PreviousLevel = _currentLevel;
    _currentLevel += 1;
    _chapterProgress += 1;
    _intelligence += IntelligenceAward(p_CompleteType);
    if (_chapterProgress == LEVELS_PER_CHAPTER) {
        PreviousCoins = _coins;
        _coins += CHAPTER_COINS;
        SaveData();
    }
    if (_chapterProgress > LEVELS_PER_CHAPTER) {
        // The completed level is the first of the new chapter.
        _currentChapter += 1;
        _chapterProgress = 1;
    }
    SaveData();
}

void GameplayData::UseHint() {
    PreviousCoins = _coins;
    _coins -= HINT_COST;
    SaveData();
    OnHintUsed.Raise();
    OnCoinsModify.Raise(_coins);
}

void GameplayData::EarnCoins(E_EarnCoinsType p_Type) {
    PreviousCoins = _coins;
    if (p_Type == E_EarnCoinsType::ResultClaim) {
        _coins += RESULT_CLAIM_COINS;
    } else if (p_Type == E_EarnCoinsType::ChapterCompleted) {
        _coins += CHAPTER_COINS;
    }
    SaveData();
}

void GameplayData::UpdateCoinsValue() {
    OnCoinsModify.Raise(_coins);
}

void GameplayData::AddIntelligence(int p_Value) {
    _intelligence += p_Value;
    SaveData();
    OnIntelligenceModify.Raise(_intelligence);
}

void GameplayData::SetTutorialAsShown() {
    _wasTutorialShown = true;
    SaveData();
}

void GameplayData::ResetData() {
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

} // namespace Tessory::Data
