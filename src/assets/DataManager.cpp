/*
 * Holds the play scene's data objects and gives the rest of the game static access to them through
 * the single instance. Awake claims that instance, loads the word lists, then fills the saved
 * objects from their files and hands two of them to the server records. Pausing and destruction
 * push pending saves to disk, and destruction also takes the server records back. Definitions are
 * read only when first asked for.
 */
#include "assets/DataManager.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <filesystem>

#include "core/GameplayData.h"
#include "core/LevelsDatabaseSO.h"
#include "core/SavedGameSO.h"
#include "core/StatisticsData.h"
#include "core/WordDefinitions.h"
#include "core/WordListFile.h"
#include "core/WordsDictionarySO.h"
#include "net/OfflineRequestsQueueSO.h"
#include "net/ServerRecords.h"
#include "net/UserDataSO.h"
#include "platform/io/Paths.h"
#include "platform/io/PlayerPrefs.h"
#include "storage/SaveWriter.h"

namespace Tessory::Data {

namespace fs = std::filesystem;

DataManager::DataManager() = default;
DataManager::~DataManager() = default;

// Like the other accessors below, this dereferences Instance() unchecked, so a manager must exist
// and hold the object. Code that may outlive the scene has to test Instance() first, as the
// connection task does.
LevelsDatabaseSO& DataManager::LevelsDatabase() {
    return *Instance()->_levelsDatabaseSO;
}
WordsDictionarySO& DataManager::WordsDictionary() {
    return *Instance()->_wordsDictionarySO;
}
GameplayData& DataManager::GameplayData() {
    return *Instance()->_gameplayDataSO;
}
SavedGameSO& DataManager::SavedGame() {
    return *Instance()->_savedGameSO;
}
OfflineRequestsQueueSO& DataManager::OfflineRequestsQueue() {
    return *Instance()->_offlineRequestsQueueSO;
}
UserDataSO& DataManager::UserData() {
    return *Instance()->_userDataSO;
}
StatisticsData& DataManager::StatisticsData() {
    return *Instance()->_statisticsData;
}
const WordDefinitions& DataManager::Definitions() {
    DataManager& self = *Instance();
    // The object is stored before Load runs, so a load that throws is logged once and not retried:
    // later calls find the pointer set and return what is there.
    if (!self._definitions) {
        self._definitions = std::make_unique<WordDefinitions>();
        try {
            if (const std::size_t skipped =
                    self._definitions->Load(engine::Paths::StreamingAssetsPath(), self.definitionsFileName);
                skipped > 0) {
                spdlog::error("[DataManager] {} lines of the definitions were skipped", skipped);
            }
        } catch (const std::exception& e) {
            spdlog::error("[DataManager] Definitions not loaded: {}", e.what());
        }
    }
    return *self._definitions;
}

// Lists the objects that have a save file, without passing on ownership. Loading and erasing both
// walk this list, so an object left out of it is neither restored nor deleted. Null entries are
// dropped: with one object missing, four pointers remain.
std::vector<ISaveFile*> DataManager::SavedAssets() const {
    std::vector<ISaveFile*> assets{_gameplayDataSO.get(), _savedGameSO.get(), _offlineRequestsQueueSO.get(),
                                   _userDataSO.get(), _statisticsData.get()};
    std::erase(assets, nullptr);
    return assets;
}

void DataManager::EraseAllLocalFiles() {
    for (ISaveFile* asset : SavedAssets()) {
        DeleteFile(*asset, false);
    }
    engine::PlayerPrefs::DeleteAll();
    spdlog::debug("[DataManager] All local files were deleted");
}

void DataManager::Awake() {
    ClaimInstance(this);
    const fs::path assets = engine::Paths::StreamingAssetsPath();
    // Exceptions stop here, so a missing or broken word list does not keep the rest of Awake from
    // loading the saves.
    auto loadWords = [&assets](auto* p_list) {
        try {
            if (p_list != nullptr) {
                p_list->AddWordsToDatabase(assets);
            }
        } catch (const std::exception& e) {
            spdlog::error("[DataManager] Word list not loaded: {}", e.what());
        }
    };
    loadWords(_levelsDatabaseSO.get());
    // The dictionary is first needed at the first submitted guess: it is read beside the
    // first frames and taken in by the main thread once read, or at once by an earlier guess.
    if (WordsDictionarySO* dictionary = _wordsDictionarySO.get()) {
        // The callback keeps a raw pointer, so the dictionary must still exist when it runs. An
        // empty error text means success; the word check runs either way, so one failed read can
        // log two errors.
        dictionary->AddWordsToDatabaseInBackground(assets, [dictionary](const std::string& p_error) {
            if (!p_error.empty()) {
                spdlog::error("[DataManager] Word list not loaded: {}", p_error);
            }
            if (!dictionary->HoldsPlayableWord()) {
                spdlog::error(
                    "[DataManager] The dictionary \"{}\" holds no word of five letters A to Z; only the "
                    "level words are accepted as guesses",
                    dictionary->fileName);
            }
        });
    }
    // Before anything of this scene writes; the daily record's manager loads after this.
    RemoveStaleTemporaries();
    for (ISaveFile* asset : SavedAssets()) {
        LoadFromFile(*asset);
    }
    // Comes after the load loop, so the server records receive objects already filled from disk.
    Networking::ServerRecords::HandIn(_userDataSO.get(), _offlineRequestsQueueSO.get());
}

// Does nothing without a manager or dictionary, unlike the accessors above.
void DataManager::FinishLoading() {
    if (DataManager* manager = Instance(); manager != nullptr && manager->_wordsDictionarySO != nullptr) {
        manager->_wordsDictionarySO->FinishLoading();
    }
}

void DataManager::RemoveStaleTemporaries() {
    SaveFiles::RemoveStaleTemporaries();
}

void DataManager::Start() {
    SaveFiles::SetEncryptType(E_EncryptType::NoEncrypt);
}

void DataManager::OnApplicationPause(bool p_paused) {
    // A paused game may be killed without another word: a last chance for what is owed.
    if (p_paused) {
        // The writer is flushed first, so WriteOwed deals with what is still owed after that.
        SaveWriter::Get().Flush();
        SaveFiles::WriteOwed();
    }
}

void DataManager::OnDestroy() {
    SaveWriter::Get().Flush();
    SaveFiles::WriteOwed();
    // What could not be written by now is lost with the process; a later one must not write
    // it into another data folder.
    SaveFiles::ForgetOwedSaves();
    // Only the claimed instance withdraws the records; destroying another manager leaves them in
    // place. The test has to precede ReleaseInstance, which gives up the claim.
    if (Instance() == this) {
        Networking::ServerRecords::TakeBack();
    }
    ReleaseInstance();
}

} // namespace Tessory::Data
