/*
 * Checks FileIO on a real folder: atomic replacement through a temporary file, permission bits,
 * the sweep of leftovers, capped reads, moving aside and removal. Each test works in its own
 * ScratchFolder and judges by what is on disk afterwards, through the folder's listing, the mode
 * bits or the content read back. Some tests change the umask, a resource limit or a signal
 * handler, which belong to the whole process, and must put them back because later tests share it.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <fstream>
#include <thread>

#include "platform/io/FileIO.h"
#include "support/ScratchFolder.h"

namespace {

using engine::FileError;
using engine::FileIO;
using fivefold_test::ScratchFolder;

// Sorted, because directory_iterator gives entries in no set order and the callers compare whole
// lists.
std::vector<std::string> Names(const std::filesystem::path& p_folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(p_folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The struct starts zeroed, so a failed stat reads as mode 0, which matches none of the modes
// expected here.
unsigned Mode(const std::filesystem::path& p_path) {
    struct stat info {};
    stat(p_path.c_str(), &info);
    return info.st_mode & 0777;
}

TEST(FileIO, WriteAtomicCreatesFoldersAndReplacesLeavingNoTemporaryFile) {
    ScratchFolder scratch;
    const auto path = scratch.Path() / "Data" / "GameplayData.qdat.dev";
    FileIO::WriteAtomic(path, "first");
    FileIO::WriteAtomic(path, "second, longer");
    // Shorter than what it replaces: bytes written over the old ones in place would leave "3econd,
    // longer".
    FileIO::WriteAtomic(path, "3");
    EXPECT_EQ(FileIO::ReadAll(path), "3");
    EXPECT_EQ(Names(scratch.Path() / "Data"), std::vector<std::string>{"GameplayData.qdat.dev"});
}

TEST(FileIO, OwnerOnlyFilesAreCreatedWith0600) {
    ScratchFolder scratch;
    // With no umask the modes on disk are exactly those asked for; under a common 022 the plain
    // file would show 0644 instead of 0666.
    const mode_t old = umask(0);
    FileIO::WriteAtomic(scratch / "secret", "token", true);
    FileIO::WriteAtomic(scratch / "plain", "text", false);
    umask(old);
    EXPECT_EQ(Mode(scratch / "secret"), 0600u);
    EXPECT_EQ(Mode(scratch / "plain"), 0666u);
    // Replacing a world-readable file with an owner-only one restricts it too.
    FileIO::WriteAtomic(scratch / "plain", "now private", true);
    EXPECT_EQ(Mode(scratch / "plain"), 0600u);
}

TEST(FileIO, AWriteThatFailsMidwayLeavesTheOldFileAndNoTemporaryFile) {
    ScratchFolder scratch;
    const auto path = scratch / "GameplayData.qdat.dev";
    FileIO::WriteAtomic(path, "{\"_coins\":500}");

    // A file-size limit makes write(2) fail part-way, as a full disk would, even for root.
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // Passing the limit raises SIGXFSZ, which by default ends the process. Ignored, it lets write
    // fail with EFBIG, an error that FileIO can report.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // Only the soft limit drops, so the process may raise it again without privileges. The 4096
    // bytes written below go past 64, while the 14 bytes already in the file stay under it.
    small.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    bool threw = false;
    try {
        FileIO::WriteAtomic(path, std::string(4096, 'x'));
    } catch (const FileError& e) {
        threw = true;
        EXPECT_NE(std::string(e.what()).find("cannot write"), std::string::npos) << e.what();
    }
    // The limit goes back first: with the default handler in place and the limit still low, any
    // long write to a file would end the test process.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_TRUE(threw);
    EXPECT_EQ(FileIO::ReadAll(path), "{\"_coins\":500}");
    EXPECT_EQ(Names(scratch.Path()), std::vector<std::string>{"GameplayData.qdat.dev"});
}

TEST(FileIO, LeftoverTemporaryFilesNeverMakeAWriteFail) {
    ScratchFolder scratch;
    const auto path = scratch / "GameplayData.qdat.dev";
    // What killed processes of the same pid left behind, under the names they could have used.
    for (int n = 0; n < 400; ++n) {
        // The unnamed stream creates an empty file and closes it at the end of the statement, so
        // 400 files never hold 400 descriptors open.
        std::ofstream(scratch /
                      ("GameplayData.qdat.dev.tmp-" + std::to_string(getpid()) + "-" + std::to_string(n)));
    }
    for (int n = 0; n < 300; ++n) {
        FileIO::WriteAtomic(path, std::to_string(n));
    }
    EXPECT_EQ(FileIO::ReadAll(path), "299");
    // The 400 leftovers plus the file itself. One temporary left by the 300 writes would already
    // make it 402.
    EXPECT_EQ(Names(scratch.Path()).size(), 401u) << "every write removed its own temporary file";

    // The leftovers of that file go; the file and other files' temporaries stay.
    std::ofstream(scratch / "SavedGameSO.qdat.dev.tmp-1-1").close();
    std::ofstream(scratch / "GameplayData.qdat.tmp-1-1").close();
    // These leftovers carry this process's own pid and still count as stale, since no write is
    // under way. The match needs the whole file name before ".tmp-": "GameplayData.qdat.tmp-1-1"
    // lacks the ".dev" and stays.
    EXPECT_EQ(FileIO::RemoveStaleTemporaries(path), 400u);
    EXPECT_EQ(Names(scratch.Path()),
              (std::vector<std::string>{"GameplayData.qdat.dev", "GameplayData.qdat.tmp-1-1",
                                        "SavedGameSO.qdat.dev.tmp-1-1"}));
}

// A sweep while another thread writes: the temporary file of the write under way is not a
// leftover, so every write still lands.
TEST(FileIO, ASweepNeverRemovesTheTemporaryOfAWriteUnderWay) {
    ScratchFolder scratch;
    const auto path = scratch / "prefs.json";
    std::atomic<bool> done{false};
    std::string failure;
    // The error is caught inside the thread, because an exception leaving a thread function ends
    // the whole process.
    std::thread writer([&] {
        try {
            for (int n = 0; n < 300; ++n) {
                FileIO::WriteAtomic(path, std::to_string(n));
            }
        } catch (const FileError& e) {
            failure = e.what();
        }
        // Set after the catch as well, so a failed write still ends the sweep loop below. The main
        // thread reads failure only after the join, so the string needs no lock.
        done = true;
    });
    std::size_t removed = 0;
    while (!done) {
        removed += FileIO::RemoveStaleTemporaries(path);
    }
    writer.join();
    EXPECT_EQ(failure, "");
    EXPECT_EQ(removed, 0u);
    EXPECT_EQ(FileIO::ReadAll(path), "299");
}

TEST(FileIO, CreatedFoldersAreOwnerOnlyWhateverTheUmask) {
    ScratchFolder scratch;
    // A umask of 0 takes no bits away, so 0700 can only come from the mode that FileIO itself
    // sets. The second call has no owner-only flag, and its folders are private all the same.
    const mode_t old = umask(0);
    FileIO::WriteAtomic(scratch / "fivefold" / "Data" / "GameplayData.qdat.dev", "{}", true);
    FileIO::CreateFolders(scratch / "other" / "deeper");
    umask(old);
    for (const char* folder : {"fivefold", "fivefold/Data", "other", "other/deeper"}) {
        EXPECT_EQ(Mode(scratch / folder), 0700u) << folder;
    }
    EXPECT_EQ(Mode(scratch.Path()), 0700u) << "existing folders are left alone (mkdtemp makes 0700)";
}

TEST(FileIO, AFailedRenameLeavesNoTemporaryFile) {
    ScratchFolder scratch;
    // A folder where the file should go: the rename over it fails after the data was written.
    std::filesystem::create_directory(scratch / "target");
    std::ofstream(scratch / "target" / "inside") << "x";
    EXPECT_THROW(FileIO::WriteAtomic(scratch / "target", "new"), FileError);
    EXPECT_EQ(Names(scratch.Path()), std::vector<std::string>{"target"});
    EXPECT_EQ(FileIO::ReadAll(scratch / "target" / "inside"), "x");
}

TEST(FileIO, ReadAllHonoursTheCapAndRefusesWhatIsNotAFile) {
    ScratchFolder scratch;
    FileIO::WriteAtomic(scratch / "f", std::string(1000, 'a'));
    // The cap is inclusive: 1000 bytes pass a cap of 1000, and 999 is the first to refuse them.
    EXPECT_EQ(FileIO::ReadAll(scratch / "f", 1000).size(), 1000u);
    try {
        FileIO::ReadAll(scratch / "f", 999);
        FAIL() << "no error";
    } catch (const FileError& e) {
        EXPECT_NE(std::string(e.what()).find("is larger than 999 bytes"), std::string::npos) << e.what();
    }
    EXPECT_THROW(FileIO::ReadAll(scratch / "missing"), FileError);
    EXPECT_THROW(FileIO::ReadAll(scratch.Path()), FileError);
    EXPECT_EQ(FileIO::ReadAll(scratch / "f").size(), 1000u);
    FileIO::WriteAtomic(scratch / "empty", "");
    EXPECT_EQ(FileIO::ReadAll(scratch / "empty"), "");
    // Binary content comes back byte for byte.
    const std::string binary("\0\xff\n\r", 4);
    // The string was built with an explicit length of 4; without it the leading zero byte would
    // end it at once and the test would write an empty file.
    FileIO::WriteAtomic(scratch / "bin", binary);
    EXPECT_EQ(FileIO::ReadAll(scratch / "bin"), binary);
}

TEST(FileIO, MoveAsideUsesTheUtcTimeAndNeverReplacesAnEarlierCopy) {
    ScratchFolder scratch;
    using namespace std::chrono;
    // One fixed time for all three rounds, so their names clash on purpose: 18:05:09 on 7 March
    // 2024 gives 20240307T180509Z, then the same with -2 and -3.
    const auto when = sys_days{2024y / March / 7} + 18h + 5min + 9s;
    for (const char* content : {"first", "second", "third"}) {
        FileIO::WriteAtomic(scratch / "GameplayData.qdat.dev", content);
        FileIO::MoveAside(scratch / "GameplayData.qdat.dev", when);
    }
    EXPECT_EQ(Names(scratch.Path()),
              (std::vector<std::string>{"GameplayData.qdat.dev.corrupt-20240307T180509Z",
                                        "GameplayData.qdat.dev.corrupt-20240307T180509Z-2",
                                        "GameplayData.qdat.dev.corrupt-20240307T180509Z-3"}));
    EXPECT_EQ(FileIO::ReadAll(scratch / "GameplayData.qdat.dev.corrupt-20240307T180509Z"), "first");
    EXPECT_EQ(FileIO::ReadAll(scratch / "GameplayData.qdat.dev.corrupt-20240307T180509Z-3"), "third");
    // A missing source is an error here, unlike in Remove, which answers false for it.
    EXPECT_THROW(FileIO::MoveAside(scratch / "missing", when), FileError);
}

TEST(FileIO, RemoveSaysWhetherThereWasAFile) {
    ScratchFolder scratch;
    FileIO::WriteAtomic(scratch / "f", "x");
    EXPECT_TRUE(FileIO::Remove(scratch / "f"));
    EXPECT_FALSE(FileIO::Remove(scratch / "f"));
    EXPECT_TRUE(Names(scratch.Path()).empty());
}

} // namespace
