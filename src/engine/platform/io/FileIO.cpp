/*
 * Writes, reads, sets aside, deletes and sweeps files through POSIX calls, turning failed calls
 * into FileError with the path and errno text. A write goes to a uniquely named temporary file
 * beside its target, which is synced, closed and renamed over the target before the folder is
 * synced. Writes, moves and deletes all end in SyncFolder, which also tells DurableStore about the
 * change. Writes and sweeps share one mutex-guarded set of temporary paths: a write enters its
 * path before creating the file, and a sweep passes over the paths it finds there.
 */
#include "platform/io/FileIO.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <optional>
#include <set>

#include "platform/io/DurableStore.h"

namespace engine {
namespace {

constexpr int TEMP_NAME_ATTEMPTS = 16;

// A name no other process, earlier or later, is likely to pick: a pid and a counter repeat
// after a restart, and a killed process leaves its temporary files behind.
std::filesystem::path FreshTempName(const std::filesystem::path& p_path) {
    std::uint64_t random = 0;
    // Without system entropy, the clock is mixed with the pid shifted up by 40 bits, so that
    // processes starting at the same tick still differ.
    if (::getentropy(&random, sizeof random) != 0) {
        random = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                 (static_cast<std::uint64_t>(::getpid()) << 40);
    }
    // Sixteen hex digits and the terminator take 17 of the 24 bytes.
    char suffix[24];
    std::snprintf(suffix, sizeof suffix, "%016llx", static_cast<unsigned long long>(random));
    std::filesystem::path temp = p_path;
    temp += FileIO::TEMP_MARK;
    temp += suffix;
    return temp;
}

// The error number comes in as an argument because building the message may itself change errno.
[[noreturn]] void Fail(const char* p_function, const std::string& p_what, const std::filesystem::path& p_path,
                       int p_errno) {
    throw FileError(std::string(p_function) + ": " + p_what + " " + p_path.string() + ": " +
                    std::strerror(p_errno));
}

// Closes on every path; Close() reports the error that close(2) can carry for buffered writes.
class Descriptor {
public:
    explicit Descriptor(int p_fd) : _fd(p_fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (_fd >= 0) {
            ::close(_fd);
        }
    }
    int Get() const { return _fd; }
    // Lets the retry loop in WriteAtomic reuse one object; the descriptor held before is closed
    // first, and -1 stands for none.
    void Reset(int p_fd) {
        if (_fd >= 0) {
            ::close(_fd);
        }
        _fd = p_fd;
    }
    int Close() {
        const int result = ::close(_fd);
        // Forgotten even when close failed, so the destructor cannot close a number that another
        // thread may have been given since.
        _fd = -1;
        return result;
    }

private:
    int _fd;
};

void SyncFolder(const char* p_function, const std::filesystem::path& p_folder) {
    // A bare file name such as "save.json" has an empty parent path, which open would reject, so
    // it means the current folder.
    const std::filesystem::path folder = p_folder.empty() ? std::filesystem::path(".") : p_folder;
    Descriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.Get() < 0) {
        Fail(p_function, "cannot open the folder", folder, errno);
    }
    if (::fsync(dir.Get()) != 0 && errno != EINVAL) { // some file systems cannot sync folders
        Fail(p_function, "cannot flush the folder", folder, errno);
    }
    DurableStore::Changed();
}

// write may take fewer bytes than asked: if 4 of 10 are accepted, the next call sends the
// remaining 6 from offset 4. An interrupted call is repeated from the same offset, and empty
// content makes no call at all.
void WriteAll(int p_fd, std::string_view p_content, const std::filesystem::path& p_path) {
    std::size_t done = 0;
    while (done < p_content.size()) {
        const ssize_t n = ::write(p_fd, p_content.data() + done, p_content.size() - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            Fail("FileIO::WriteAtomic()", "cannot write", p_path, errno);
        }
        done += static_cast<std::size_t>(n);
    }
}

// Gives text such as 20250131T235959Z, free of separators that a file name could not hold. The
// resolution is one second, so MoveAside has to handle equal stamps.
std::string UtcStamp(std::chrono::system_clock::time_point p_utc) {
    const std::time_t t = std::chrono::system_clock::to_time_t(p_utc);
    std::tm parts{};
    gmtime_r(&t, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &parts);
    return text;
}

// The temporary files of writes under way in this process, which a sweep must leave alone:
// another thread may be writing one of the files the sweep knows.
struct WritesUnderWay {
    std::mutex mutex;
    std::set<std::string> temporaries;
};
WritesUnderWay& UnderWay() {
    // NOTE: never destroyed; a write may still run while the process exits.
    static auto* writes = new WritesUnderWay();
    return *writes;
}

// Keeps a path in the shared set for exactly as long as the object lives. It cannot be copied,
// since the first copy destroyed would remove the mark while the write still runs.
class UnderWayMark {
public:
    explicit UnderWayMark(std::string p_temp) : _temp(std::move(p_temp)) {
        std::lock_guard lock(UnderWay().mutex);
        UnderWay().temporaries.insert(_temp);
    }
    ~UnderWayMark() {
        std::lock_guard lock(UnderWay().mutex);
        UnderWay().temporaries.erase(_temp);
    }
    UnderWayMark(const UnderWayMark&) = delete;
    UnderWayMark& operator=(const UnderWayMark&) = delete;

private:
    std::string _temp;
};

} // namespace

void FileIO::WriteAtomic(const std::filesystem::path& p_path, std::string_view p_content, bool p_ownerOnly) {
    const std::filesystem::path folder = p_path.parent_path();
    CreateFolders(folder);
    const mode_t mode = p_ownerOnly ? 0600 : 0666;
    std::filesystem::path temp;
    std::optional<UnderWayMark> underWay;
    // Declared after the mark, so it is destroyed first: the descriptor is closed before the path
    // leaves the set.
    Descriptor file(-1);
    for (int attempt = 1;; ++attempt) {
        temp = FreshTempName(p_path);
        // Marked before it exists, so that a sweep never sees it unmarked.
        underWay.reset();
        underWay.emplace(temp.string());
        // O_EXCL makes an existing name fail with EEXIST instead of opening a file that belongs to
        // another write.
        file.Reset(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
        if (file.Get() >= 0) {
            break;
        }
        // Only a taken name is worth another try, up to 16 in all. This throws outside the try
        // block below, so a file that this call did not create is never unlinked.
        if (errno != EEXIST || attempt == TEMP_NAME_ATTEMPTS) {
            Fail("FileIO::WriteAtomic()", "cannot create", temp, errno);
        }
    }
    try {
        // The umask can only remove bits, but an inherited ACL default could add some.
        if (p_ownerOnly && ::fchmod(file.Get(), 0600) != 0) {
            Fail("FileIO::WriteAtomic()", "cannot restrict the permissions of", temp, errno);
        }
        WriteAll(file.Get(), p_content, temp);
        // Must come before the rename: otherwise a power loss could leave the final name pointing
        // at data that never reached the disk.
        if (::fsync(file.Get()) != 0) {
            Fail("FileIO::WriteAtomic()", "cannot flush", temp, errno);
        }
        if (file.Close() != 0) {
            Fail("FileIO::WriteAtomic()", "cannot close", temp, errno);
        }
        if (::rename(temp.c_str(), p_path.c_str()) != 0) {
            Fail("FileIO::WriteAtomic()", "cannot rename the new file over", p_path, errno);
        }
    } catch (...) {
        ::unlink(temp.c_str());
        // Up to here p_path has not been touched, so the caller still has the old file, if there
        // was one.
        throw;
    }
    // Outside the try block because the temporary name is gone after the rename. An error thrown
    // here means that the new content is already in place but its folder entry may not be durable.
    SyncFolder("FileIO::WriteAtomic()", folder);
}

void FileIO::CreateFolders(const std::filesystem::path& p_folder) {
    if (p_folder.empty() || std::filesystem::is_directory(p_folder)) {
        return;
    }
    // Parents come first; the recursion ends at the first folder that exists or at the empty path
    // of a relative name.
    CreateFolders(p_folder.parent_path());
    if (::mkdir(p_folder.c_str(), 0700) != 0) {
        if (errno == EEXIST && std::filesystem::is_directory(p_folder)) {
            return; // made by someone else in between
        }
        Fail("FileIO::CreateFolders()", "cannot create the folder", p_folder, errno);
    }
}

std::string FileIO::ReadAll(const std::filesystem::path& p_path, std::size_t p_maxBytes) {
    Descriptor file(::open(p_path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.Get() < 0) {
        Fail("FileIO::ReadAll()", "cannot open", p_path, errno);
    }
    struct stat info {};
    // Asks the open descriptor, not the path, so the file checked is the one read even if the path
    // is replaced meanwhile.
    if (::fstat(file.Get(), &info) != 0) {
        Fail("FileIO::ReadAll()", "cannot read the status of", p_path, errno);
    }
    if (!S_ISREG(info.st_mode)) {
        throw FileError("FileIO::ReadAll(): " + p_path.string() + " is not a regular file");
    }
    const auto tooLarge = [&] {
        return FileError("FileIO::ReadAll(): " + p_path.string() + " is larger than " +
                         std::to_string(p_maxBytes) + " bytes");
    };
    // Refuses by the reported size before any memory is reserved for it.
    if (static_cast<std::uintmax_t>(info.st_size) > p_maxBytes) {
        throw tooLarge();
    }
    std::string content;
    content.reserve(static_cast<std::size_t>(info.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(file.Get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            Fail("FileIO::ReadAll()", "cannot read", p_path, errno);
        }
        if (n == 0) {
            break;
        }
        // The file may grow while we read it.
        if (static_cast<std::size_t>(n) > p_maxBytes - content.size()) {
            throw tooLarge();
        }
        // The check above keeps content within p_maxBytes, so its subtraction cannot wrap. With a
        // limit of 100 and 80 bytes held, a chunk of 30 exceeds the 20 left and throws.
        content.append(buffer, static_cast<std::size_t>(n));
    }
    return content;
}

std::filesystem::path FileIO::MoveAside(const std::filesystem::path& p_path,
                                        std::chrono::system_clock::time_point p_utcNow) {
    const std::string base = p_path.string() + ".corrupt-" + UtcStamp(p_utcNow);
    std::filesystem::path target = base;
    // symlink_status does not follow links, so a dangling link also counts as a taken name.
    for (int n = 2; std::filesystem::symlink_status(target).type() != std::filesystem::file_type::not_found;
         ++n) {
        target = base + "-" + std::to_string(n);
    }
    // link + unlink instead of rename: rename would replace a file that appeared in between.
    if (::link(p_path.c_str(), target.c_str()) != 0) {
        // These errors can mean that hard links are not possible here, so a plain rename is tried.
        // Any other, such as EEXIST for a target that has just appeared, is thrown.
        if (errno != EPERM && errno != ENOTSUP && errno != EXDEV) {
            Fail("FileIO::MoveAside()", "cannot move aside", p_path, errno);
        }
        if (::rename(p_path.c_str(), target.c_str()) != 0) {
            Fail("FileIO::MoveAside()", "cannot move aside", p_path, errno);
        }
    } else if (::unlink(p_path.c_str()) != 0) {
        Fail("FileIO::MoveAside()", "cannot remove the moved", p_path, errno);
    }
    SyncFolder("FileIO::MoveAside()", p_path.parent_path());
    return target;
}

std::size_t FileIO::RemoveStaleTemporaries(const std::filesystem::path& p_path) {
    const std::string name = p_path.filename().string();
    const auto removed = RemoveStaleTemporariesIn(
        p_path.parent_path(), [&name](const std::string& p_file) { return p_file == name; });
    // The predicate accepts a single name, so the map holds at most one entry.
    return removed.empty() ? 0 : removed.begin()->second;
}

std::map<std::string, std::size_t>
FileIO::RemoveStaleTemporariesIn(const std::filesystem::path& p_folder,
                                 const std::function<bool(const std::string&)>& p_isWrittenHere) {
    std::map<std::string, std::size_t> removed;
    std::error_code ec;
    std::filesystem::directory_iterator entries(p_folder.empty() ? "." : p_folder, ec);
    // A folder that is missing or cannot be opened counts as having nothing to sweep.
    if (ec) {
        return removed;
    }
    const std::string mark = TEMP_MARK;
    // Incremented with an error code: a folder that changes under the walk ends it, never throws.
    for (; !ec && entries != std::filesystem::directory_iterator(); entries.increment(ec)) {
        const std::filesystem::path& entry = entries->path();
        const std::string name = entry.filename().string();
        const std::size_t at = name.find(mark);
        // "save.json.tmp-01ab" belongs to "save.json"; names with nothing before or after the mark
        // are not taken for temporaries.
        if (at == 0 || at == std::string::npos || at + mark.size() == name.size()) {
            continue;
        }
        const std::string file = name.substr(0, at);
        std::error_code kind;
        if (!p_isWrittenHere(file) || !std::filesystem::is_regular_file(entry, kind)) {
            continue;
        }
        // Held across both the lookup and the unlink, so no write can mark and create this path
        // between them.
        std::lock_guard lock(UnderWay().mutex);
        if (UnderWay().temporaries.count(entry.string()) == 0 && ::unlink(entry.c_str()) == 0) {
            ++removed[file];
        }
    }
    return removed;
}

bool FileIO::Remove(const std::filesystem::path& p_path) {
    if (::unlink(p_path.c_str()) != 0) {
        // A file that is already gone is no error, and with nothing changed the folder needs no
        // flush.
        if (errno == ENOENT) {
            return false;
        }
        Fail("FileIO::Remove()", "cannot delete", p_path, errno);
    }
    SyncFolder("FileIO::Remove()", p_path.parent_path());
    return true;
}

} // namespace engine
