#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/Singleton.h"
#include "storage/ISaveFile.h"
#include "storage/SaveFiles.h"

namespace Tessory::Data {

class LevelsDatabaseSO;
class WordsDictionarySO;
class GameplayData;
class SavedGameSO;
class OfflineRequestsQueueSO;
class UserDataSO;
class StatisticsData;
class WordDefinitions;

// The one owner of the game's data assets and the only code that touches their files.
// Runs its creation step before every other component, so the assets are loaded before
// anybody reads them.
class DataManager : public engine::Component, public engine::Singleton<DataManager> {
public:
    using E_EncryptType = ::Tessory::Data::E_EncryptType;

    static constexpr const char* DATA_FOLDER = SaveFiles::DATA_FOLDER;
    static constexpr const char* FILE_EXTENSION = SaveFiles::FILE_EXTENSION;
    static constexpr const char* PLAIN_SUFFIX = SaveFiles::PLAIN_SUFFIX;
    static constexpr std::size_t MAX_FILE_BYTES = SaveFiles::MAX_FILE_BYTES;

    DataManager();
    ~DataManager() override;

    static ::Tessory::Data::LevelsDatabaseSO& LevelsDatabase();
    static ::Tessory::Data::WordsDictionarySO& WordsDictionary();
    static ::Tessory::Data::GameplayData& GameplayData();
    static ::Tessory::Data::SavedGameSO& SavedGame();
    static ::Tessory::Data::OfflineRequestsQueueSO& OfflineRequestsQueue();
    static ::Tessory::Data::UserDataSO& UserData();
    static ::Tessory::Data::StatisticsData& StatisticsData();
    // The meanings of the level words, read at the first call; empty when they cannot be read.
    static const ::Tessory::Data::WordDefinitions& Definitions();

    // The file operations, as the assets' design names them; SaveFiles (storage) does the
    // work, and the assets call it directly.
    static E_EncryptType EncryptType() { return SaveFiles::EncryptType(); }
    static void SetEncryptType(E_EncryptType p_type) { SaveFiles::SetEncryptType(p_type); }
    static void SaveToFile(const ISaveFile& p_object, bool p_isThreaded) {
        SaveFiles::SaveToFile(p_object, p_isThreaded);
    }
    static bool HasUnsavedChanges() { return SaveFiles::HasUnsavedChanges(); }
    static bool LoadFromFile(ISaveFile& p_object) { return SaveFiles::LoadFromFile(p_object); }
    static void DeleteFile(const ISaveFile& p_object, bool p_isThreaded) {
        SaveFiles::DeleteFile(p_object, p_isThreaded);
    }
    static std::string GetFilePath(const std::string& p_fileName) {
        return SaveFiles::GetFilePath(p_fileName);
    }
    static std::string FilePathOf(const ISaveFile& p_object) { return SaveFiles::FilePathOf(p_object); }

    // Takes in what Awake reads in the background (the dictionary), waiting for it if needed
    // (the main thread takes it in by itself once it is read). Nothing without a manager.
    static void FinishLoading();

    // Deletes the save files and every preference.
    void EraseAllLocalFiles();

    int ExecutionOrder() const override { return -25; }

    // Set by the scene builder: the assets this manager holds.
    std::unique_ptr<::Tessory::Data::LevelsDatabaseSO> _levelsDatabaseSO;
    std::unique_ptr<::Tessory::Data::WordsDictionarySO> _wordsDictionarySO;
    std::unique_ptr<::Tessory::Data::GameplayData> _gameplayDataSO;
    std::unique_ptr<::Tessory::Data::SavedGameSO> _savedGameSO;
    std::unique_ptr<::Tessory::Data::OfflineRequestsQueueSO> _offlineRequestsQueueSO;
    std::unique_ptr<::Tessory::Data::UserDataSO> _userDataSO;
    std::unique_ptr<::Tessory::Data::StatisticsData> _statisticsData;
    std::unique_ptr<::Tessory::Data::WordDefinitions> _definitions;
    std::string definitionsFileName = "English";
    // The saved assets in load order, for loading and erasing.
    std::vector<ISaveFile*> SavedAssets() const;

private:
    void Awake() override;
    void Start() override;
    void OnApplicationPause(bool p_paused) override;
    void OnDestroy() override;
    // Deletes what writes killed half-way left behind, of every file written crash-safely
    // (SaveFiles::RemoveStaleTemporaries).
    static void RemoveStaleTemporaries();
};

} // namespace Tessory::Data
