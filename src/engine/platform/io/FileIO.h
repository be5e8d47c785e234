#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>

namespace engine {

class FileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// File access with the guarantees the game's saves need. Failures throw FileError naming the
// path and the operating system's reason.
class FileIO {
public:
    static constexpr std::size_t NO_LIMIT = std::numeric_limits<std::size_t>::max();
    // Temporary files of a write are "<file>.tmp-<random>" in the file's folder.
    static constexpr const char* TEMP_MARK = ".tmp-";

    // Replaces p_path with p_content so that a crash or power loss at any moment leaves either
    // the old file or the new one, never a mix or nothing: the text goes to a temporary file in
    // the same folder, is flushed to the disk, renamed over p_path, and the folder is flushed.
    // Missing parent folders are created as by CreateFolders. With p_ownerOnly the file is readable and
    // writable by its owner only (0600); otherwise it gets the usual 0666 less the umask.
    static void WriteAtomic(const std::filesystem::path& p_path, std::string_view p_content,
                            bool p_ownerOnly = false);

    // Creates p_folder and any missing parents, each readable by its owner only (0700):
    // they hold player data and secrets, whatever the umask. Existing folders are left alone.
    static void CreateFolders(const std::filesystem::path& p_folder);

    // The whole file. Throws when it cannot be read, is not a regular file, or is larger than
    // p_maxBytes (loaders pass a cap so that a huge file cannot exhaust memory).
    static std::string ReadAll(const std::filesystem::path& p_path, std::size_t p_maxBytes = NO_LIMIT);

    // Renames an unreadable file out of the way, to "<name>.corrupt-<UTC time>" (with "-2",
    // "-3" ... behind it if that name is taken), and returns the new path.
    static std::filesystem::path MoveAside(const std::filesystem::path& p_path,
                                           std::chrono::system_clock::time_point p_utcNow);

    // Deletes the temporary files that writes of p_path left behind when their process was
    // killed; returns how many. The temporary files of this process's writes under way stay.
    static std::size_t RemoveStaleTemporaries(const std::filesystem::path& p_path);
    // The same for every file in p_folder whose name p_isWrittenHere accepts; how many were
    // removed, by the name of the file they were written for.
    static std::map<std::string, std::size_t>
    RemoveStaleTemporariesIn(const std::filesystem::path& p_folder,
                             const std::function<bool(const std::string&)>& p_isWrittenHere);

    // Deletes p_path if it exists and flushes the folder; returns whether a file was removed.
    static bool Remove(const std::filesystem::path& p_path);
};

} // namespace engine
