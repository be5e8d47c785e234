#pragma once

#include <cstddef>
#include <string>

#include "storage/ISaveFile.h"

namespace Tessory::Data {

enum class E_EncryptType { NoEncrypt = 0, Encrypt = 1 };

// The file side of the saved assets: where each one's file lives, writing it crash-safely,
// reading it back, moving a damaged one aside. DataManager offers the same operations under
// its own name; the assets call these directly, so they need nothing above storage.
class SaveFiles {
public:
    SaveFiles() = delete;

    static constexpr const char* DATA_FOLDER = "Data";
    static constexpr const char* FILE_EXTENSION = ".qdat";
    static constexpr const char* PLAIN_SUFFIX = ".dev";
    // A save file larger than this is damage, not progress (ISaveFile::MaxFileBytes).
    static constexpr std::size_t MAX_FILE_BYTES = ISaveFile::MAX_FILE_BYTES;

    static E_EncryptType EncryptType() { return s_encryptType; }
    static void SetEncryptType(E_EncryptType p_type) { s_encryptType = p_type; }

    // Writes the whole file crash-safely, readable by the owner only. Threaded writes run on
    // one background writer in the order they were asked for. Never throws: a write that
    // fails (a full disk) is logged once as an error and owed, the game goes on from memory,
    // and every later save writes what is owed first; the first success after is logged.
    static void SaveToFile(const ISaveFile& p_object, bool p_isThreaded);
    // Some save failed and has not been written since.
    static bool HasUnsavedChanges();
    // Writes what is owed, if anything; never throws.
    static void WriteOwed();
    // Forgets what is owed: what could not be written by the end of a process is lost with
    // it, and a later one must not write it into another data folder.
    static void ForgetOwedSaves();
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
    // Deletes what writes killed half-way left behind, for every file the game writes
    // crash-safely: each save file in the "Data" folder (both forms, whatever record), the
    // preferences and the device identifier. Writes under way in this process are left alone.
    static void RemoveStaleTemporaries();

private:
    static inline E_EncryptType s_encryptType = E_EncryptType::NoEncrypt;
};

} // namespace Tessory::Data
