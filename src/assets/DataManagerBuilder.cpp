/*
 * Creates the data manager under the given parent and gives it newly constructed assets; nothing
 * is read from disk here, since DataManager::Awake does the loading and so must run after this
 * function has returned.
 */
#include "assets/DataManagerBuilder.h"

#include "assets/DataManager.h"
#include "core/GameplayData.h"
#include "core/LevelsDatabaseSO.h"
#include "core/SavedGameSO.h"
#include "core/StatisticsData.h"
#include "core/WordsDictionarySO.h"
#include "net/OfflineRequestsQueueSO.h"
#include "net/UserDataSO.h"
#include "platform/scene/GameObject.h"

namespace Tessory::Data {

DataManager& BuildDataManager(engine::GameObject& p_parent) {
    auto& manager = engine::GameObject::Create("DataManager", &p_parent).AddComponent<DataManager>();
    manager._levelsDatabaseSO = std::make_unique<LevelsDatabaseSO>();
    // The file name has to be in place before Awake, which starts reading the word lists.
    manager._levelsDatabaseSO->fileName = "English";
    manager._wordsDictionarySO = std::make_unique<WordsDictionarySO>();
    manager._wordsDictionarySO->fileName = "English";
    manager._gameplayDataSO = std::make_unique<GameplayData>();
    manager._savedGameSO = std::make_unique<SavedGameSO>();
    manager._offlineRequestsQueueSO = std::make_unique<OfflineRequestsQueueSO>();
    manager._userDataSO = std::make_unique<UserDataSO>();
    // _definitions stays null: Definitions() loads only when it finds no object there.
    manager._statisticsData = std::make_unique<StatisticsData>();
    return manager;
}

} // namespace Tessory::Data
