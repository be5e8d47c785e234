#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/Singleton.h"
#include "storage/ISaveFile.h"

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
    enum class E_EncryptType { NoEncrypt = 0, Encrypt = 1 };

    static constexpr const char* DATA_FOLDER = "Data";
    static constexpr const char* FILE_EXTENSION = ".qdat";
    static constexpr const char* PLAIN_SUFFIX = ".dev";
    // A save file larger than this is damage, not progress.
    static constexpr std::size_t MAX_FILE_BYTES = 64u << 20;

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

    static E_EncryptType EncryptType() { return s_encryptType; }
    static void SetEncryptType(E_EncryptType p_type) { s_encryptType = p_type; }

    // Writes the whole file crash-safely, readable by the owner only. Threaded writes run on
    // one background writer in the order they were asked for. Never throws: a write that
    // fails (a full disk) is logged once as an error and owed, the game goes on from memory,
    // and every later save writes what is owed first; the first success after is logged.
    static void SaveToFile(const ISaveFile& p_object, bool p_isThreaded);
    // Some save failed and has not been written since.
    static bool HasUnsavedChanges();
    // Reads the file over the object's fields if there is one. An unreadable file (damaged,
    // wrong shape, undecryptable, huge) is moved aside and logged; the object keeps its values.
    // Returns whether the file was read.
    // A file whose values are out of their range (ISaveFile::ContentProblem) counts as
    // unreadable.
    static bool LoadFromFile(ISaveFile& p_object);
    static void DeleteFile(const ISaveFile& p_object, bool p_isThreaded);
    // <data>/Data/<p_fileName>.qdat; creates the folder when missing.
    static std::string GetFilePath(const std::string& p_fileName);
    // The path of p_object's file under the current encryption mode; creates the folder when
    // it can and never throws.
    static std::string FilePathOf(const ISaveFile& p_object);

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
    // Deletes what saves of p_object killed half-way left behind.
    static void RemoveStaleTemporaries(const ISaveFile& p_object);

    static inline E_EncryptType s_encryptType = E_EncryptType::NoEncrypt;
};

} // namespace Tessory::Data
