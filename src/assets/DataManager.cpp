#include "assets/DataManager.h"

#include <spdlog/spdlog.h>

#include <filesystem>

#include "core/GameplayData.h"
#include "core/LevelsDatabaseSO.h"
#include "core/SavedGameSO.h"
#include "core/StatisticsData.h"
#include "core/WordDefinitions.h"
#include "core/WordsDictionarySO.h"
#include "net/OfflineRequestsQueueSO.h"
#include "net/UserDataSO.h"
#include "platform/io/FileIO.h"
#include "platform/io/JsonText.h"
#include "platform/io/Paths.h"
#include "platform/io/PlayerPrefs.h"
#include "platform/io/WallClock.h"
#include "storage/EncryptionUtility.h"
#include "storage/SaveWriter.h"

namespace Tessory::Data {

namespace fs = std::filesystem;

DataManager::DataManager() = default;
DataManager::~DataManager() = default;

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

std::vector<ISaveFile*> DataManager::SavedAssets() const {
    std::vector<ISaveFile*> assets{_gameplayDataSO.get(), _savedGameSO.get(), _offlineRequestsQueueSO.get(),
                                   _userDataSO.get(), _statisticsData.get()};
    std::erase(assets, nullptr);
    return assets;
}

std::string DataManager::GetFilePath(const std::string& p_fileName) {
    const fs::path folder = engine::Paths::PersistentDataPath() / DATA_FOLDER;
    if (!fs::exists(folder)) {
        fs::create_directories(folder);
    }
    return (folder / (p_fileName + FILE_EXTENSION)).string();
}

std::string DataManager::FilePathOf(const ISaveFile& p_object) {
    std::string path = GetFilePath(p_object.TypeName());
    if (s_encryptType == E_EncryptType::NoEncrypt) {
        path += PLAIN_SUFFIX;
    }
    return path;
}

void DataManager::SaveToFile(const ISaveFile& p_object, bool p_isThreaded) {
    const std::string path = FilePathOf(p_object);
    std::string text = engine::JsonText::Compact(p_object.WriteJson());
    if (s_encryptType == E_EncryptType::Encrypt) {
        text = EncryptionUtility::EncryptString(text);
    }
    // The old file is replaced only once the new one is safely on disk.
    if (p_isThreaded) {
        SaveWriter::Get().Post(
            [path, text = std::move(text)] { engine::FileIO::WriteAtomic(path, text, true); });
        return;
    }
    SaveWriter::Get().Flush();
    engine::FileIO::WriteAtomic(path, text, true);
}

bool DataManager::LoadFromFile(ISaveFile& p_object) {
    const std::string path = FilePathOf(p_object);
    SaveWriter::Get().Flush();
    if (!fs::exists(path)) {
        return false;
    }
    try {
        std::string text = engine::FileIO::ReadAll(path, MAX_FILE_BYTES);
        if (s_encryptType == E_EncryptType::Encrypt) {
            text = EncryptionUtility::DecryptString(text);
        }
        const nlohmann::ordered_json json = engine::JsonText::Parse(text);
        if (!json.is_object()) {
            throw engine::JsonError("the file holds " + engine::JsonText::KindName(json) + ", not an object");
        }
        p_object.ReadJson(json);
        return true;
    } catch (const std::exception& e) {
        // Keep the player's bytes for support and start this asset from its defaults; the
        // next save must not overwrite what may still be recoverable.
        std::string movedTo = "(could not be moved)";
        try {
            movedTo = engine::FileIO::MoveAside(path, engine::WallClock::UtcNow()).filename().string();
        } catch (const std::exception& moveError) {
            movedTo += std::string(": ") + moveError.what();
        }
        spdlog::error("[DataManager] Unreadable save file {} moved aside to {}: {}",
                      fs::path(path).filename().string(), movedTo, e.what());
        return false;
    }
}

void DataManager::DeleteFile(const ISaveFile& p_object, bool p_isThreaded) {
    const std::string path = FilePathOf(p_object);
    if (p_isThreaded) {
        SaveWriter::Get().Post([path] { engine::FileIO::Remove(path); });
        return;
    }
    SaveWriter::Get().Flush();
    engine::FileIO::Remove(path);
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
    loadWords(_wordsDictionarySO.get());
    for (ISaveFile* asset : SavedAssets()) {
        LoadFromFile(*asset);
    }
}

void DataManager::Start() {
    s_encryptType = E_EncryptType::NoEncrypt;
}

void DataManager::OnDestroy() {
    SaveWriter::Get().Flush();
    ReleaseInstance();
}

} // namespace Tessory::Data
