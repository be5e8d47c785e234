#include "assets/DataManager.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <mutex>

#include "core/GameplayData.h"
#include "core/LevelsDatabaseSO.h"
#include "core/SavedGameSO.h"
#include "core/StatisticsData.h"
#include "core/WordDefinitions.h"
#include "core/WordListFile.h"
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

namespace {
// Saves that failed and are still owed to the disk, by path, with the newest text of each.
// A write fails on a full disk or a broken folder; the game plays on from memory and every
// later save (and every pause) writes these as well, so nothing the player did is lost once
// writes work again.
struct OwedSaves {
    std::mutex mutex;
    std::map<std::string, std::string> texts;
    bool failing = false;
};

OwedSaves& Owed() {
    static OwedSaves owed;
    return owed;
}

std::string FileName(const std::string& p_path) {
    return fs::path(p_path).filename().string();
}

// Writes p_text to p_path and everything still owed; never throws. Runs on the main thread
// or on the save writer, one at a time.
void WriteWithOwed(const std::string& p_path, const std::string& p_text) {
    OwedSaves& owed = Owed();
    std::lock_guard lock(owed.mutex);
    owed.texts[p_path] = p_text;
    std::string firstError;
    std::string written;
    for (auto it = owed.texts.begin(); it != owed.texts.end();) {
        try {
            engine::FileIO::WriteAtomic(it->first, it->second, true);
            written += (written.empty() ? "" : ", ") + FileName(it->first);
            it = owed.texts.erase(it);
        } catch (const std::exception& e) {
            if (firstError.empty()) {
                firstError = e.what();
            }
            ++it;
        }
    }
    if (!firstError.empty()) {
        if (!owed.failing) {
            owed.failing = true;
            spdlog::error(
                "[DataManager] Saving failed; the game goes on and the next save writes it again: {}",
                firstError);
        } else {
            spdlog::debug("[DataManager] Saving still fails: {}", firstError);
        }
        return;
    }
    if (owed.failing) {
        owed.failing = false;
        spdlog::info("[DataManager] Saving works again: {} written", written);
    }
}

// Writes what is owed, if anything; never throws.
void WriteOwed() {
    std::string path;
    std::string text;
    {
        std::lock_guard lock(Owed().mutex);
        if (Owed().texts.empty()) {
            return;
        }
        path = Owed().texts.begin()->first;
        text = Owed().texts.begin()->second;
    }
    WriteWithOwed(path, text);
}

void ForgetOwed(const std::string& p_path) {
    std::lock_guard lock(Owed().mutex);
    Owed().texts.erase(p_path);
}
} // namespace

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
    engine::FileIO::CreateFolders(folder);
    return (folder / (p_fileName + FILE_EXTENSION)).string();
}

std::string DataManager::FilePathOf(const ISaveFile& p_object) {
    const fs::path folder = engine::Paths::PersistentDataPath() / DATA_FOLDER;
    try {
        engine::FileIO::CreateFolders(folder);
    } catch (const std::exception&) {
        // A full disk or a broken folder: the read or write that follows reports it.
    }
    std::string path = (folder / (p_object.TypeName() + FILE_EXTENSION)).string();
    if (s_encryptType == E_EncryptType::NoEncrypt) {
        path += PLAIN_SUFFIX;
    }
    return path;
}

void DataManager::SaveToFile(const ISaveFile& p_object, bool p_isThreaded) {
    std::string path;
    std::string text;
    try {
        path = FilePathOf(p_object);
        text = engine::JsonText::Compact(p_object.WriteJson());
        if (s_encryptType == E_EncryptType::Encrypt) {
            text = EncryptionUtility::EncryptString(text);
        }
    } catch (const std::exception& e) {
        spdlog::error("[DataManager] {} cannot be saved: {}", p_object.TypeName(), e.what());
        return;
    }
    // The old file is replaced only once the new one is safely on disk.
    if (p_isThreaded) {
        SaveWriter::Get().Post([path, text = std::move(text)] { WriteWithOwed(path, text); });
        return;
    }
    SaveWriter::Get().Flush();
    WriteWithOwed(path, text);
}

bool DataManager::HasUnsavedChanges() {
    SaveWriter::Get().Flush();
    std::lock_guard lock(Owed().mutex);
    return !Owed().texts.empty();
}

bool DataManager::LoadFromFile(ISaveFile& p_object) {
    const std::string path = FilePathOf(p_object);
    SaveWriter::Get().Flush();
    std::error_code missing;
    if (!fs::exists(path, missing)) { // an unreachable folder hides the file as well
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
        const nlohmann::ordered_json before = p_object.WriteJson();
        p_object.ReadJson(json);
        // Well-formed but impossible values are damage too: the object goes back to what it
        // held and the file is kept aside like any other unreadable one.
        if (std::string problem = p_object.ContentProblem(); !problem.empty()) {
            p_object.ReadJson(before);
            throw engine::JsonError(problem);
        }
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
    const auto remove = [path] {
        ForgetOwed(path);
        try {
            engine::FileIO::Remove(path);
        } catch (const std::exception& e) {
            spdlog::error("[DataManager] {} cannot be deleted: {}", FileName(path), e.what());
        }
    };
    if (p_isThreaded) {
        SaveWriter::Get().Post(remove);
        return;
    }
    SaveWriter::Get().Flush();
    remove();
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
    if (_wordsDictionarySO != nullptr) {
        const auto& words = _wordsDictionarySO->WordsDatabase();
        if (std::none_of(words.begin(), words.end(), WordListFile::IsPlayableWord)) {
            spdlog::error(
                "[DataManager] The dictionary \"{}\" holds no word of five letters A to Z; only the "
                "level words are accepted as guesses",
                _wordsDictionarySO->fileName);
        }
    }
    for (ISaveFile* asset : SavedAssets()) {
        RemoveStaleTemporaries(*asset);
        LoadFromFile(*asset);
    }
}

void DataManager::RemoveStaleTemporaries(const ISaveFile& p_object) {
    SaveWriter::Get().Flush();
    // Both forms: a killed process may have written either.
    const std::string encrypted =
        (engine::Paths::PersistentDataPath() / DATA_FOLDER / (p_object.TypeName() + FILE_EXTENSION)).string();
    for (const std::string& path : {encrypted, encrypted + PLAIN_SUFFIX}) {
        if (const std::size_t removed = engine::FileIO::RemoveStaleTemporaries(path); removed > 0) {
            spdlog::info("[DataManager] Removed {} temporary files left by an interrupted save of {}",
                         removed, FileName(path));
        }
    }
}

void DataManager::Start() {
    s_encryptType = E_EncryptType::NoEncrypt;
}

void DataManager::OnApplicationPause(bool p_paused) {
    // A paused game may be killed without another word: a last chance for what is owed.
    if (p_paused) {
        SaveWriter::Get().Flush();
        WriteOwed();
    }
}

void DataManager::OnDestroy() {
    SaveWriter::Get().Flush();
    WriteOwed();
    {
        // What could not be written by now is lost with the process; a later one must not
        // write it into another data folder.
        std::lock_guard lock(Owed().mutex);
        Owed().texts.clear();
        Owed().failing = false;
    }
    ReleaseInstance();
}

} // namespace Tessory::Data
