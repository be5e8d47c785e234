/*
 * Two layers are tested here: the commit group alone, against an in-memory journal, and the SQLite
 * store that uses such a group, against real files. For the first, a commit is held open on a
 * future while other threads queue up, which makes the make-up of the next group predictable. For
 * the second, a wrapper around SQLite's default file layer counts log writes and how many of them
 * a flush has covered, and can hold one flush to imitate a slow disk. The counters are static and
 * carry on from test to test, so the checks compare them with each other or with an earlier
 * reading. The wrapper must be registered before a store opens its file.
 */
#include <sqlite3.h>

#include <atomic>
#include <cstring>
#include <future>
#include <mutex>
#include <set>

#include "CommitGroup.h"
#include "ServerTestSupport.h"
#include "SqliteStore.h"

using namespace server_test;

namespace {

// Transactions kept in memory: every committed group, in order.
struct Journal {
    // Guards the groups, flags and committed values, which threads sharing the journal touch at
    // the same time.
    std::mutex mutex;
    std::vector<std::vector<int>> groups;
    std::vector<bool> flushed; // per group
    std::set<int> committed;
    // Raised before a commit waits or takes the lock, so a test can tell that a commit is under
    // way while it is still held.
    std::atomic<int> commitsBegun{0};
    // Must be set before the first thread starts, because EndGroup reads it without the lock. An
    // empty future means no hold.
    std::shared_future<void> holdFirstCommit;
    // Good for one failure: EndGroup clears it as it throws, so the commit after that goes
    // through.
    bool failNextCommit = false;

    bool Committed(int p_value) {
        std::lock_guard lock(mutex);
        return committed.count(p_value) == 1;
    }
};

// One connection to the journal; its open transaction is its own.
class Connection {
public:
    explicit Connection(Journal& p_journal) : _journal(p_journal) {}

    // The value stays in this connection's open list and reaches the journal only when EndGroup
    // succeeds.
    void Write(int p_value) { _open.push_back(p_value); }

    void BeginGroup(bool p_durable) {
        _open.clear();
        _durable = p_durable;
    }
    // A savepoint is just the length of the open list. With {1} open it is 1; writing 2 gives {1,
    // 2}, and rolling back resizes the list to {1} again, leaving the earlier write in place.
    void Savepoint() { _savepoint = _open.size(); }
    // Nothing to do: the written values are already in the open list, and the next Savepoint
    // overwrites the mark.
    void ReleaseSavepoint() {}
    void RollbackToSavepoint() { _open.resize(_savepoint); }
    void EndGroup() {
        // fetch_add returns the count before the increment, so 0 singles out the very first
        // commit. The wait comes before the lock is taken; holding the lock here would block
        // Committed for as long as the commit is held.
        if (_journal.commitsBegun.fetch_add(1) == 0 && _journal.holdFirstCommit.valid()) {
            _journal.holdFirstCommit.wait();
        }
        std::lock_guard lock(_journal.mutex);
        if (_journal.failNextCommit) {
            _journal.failNextCommit = false;
            // Thrown before anything is appended, so a failed commit leaves no trace in the
            // journal.
            throw devserver::StoreUnavailable("the disk went away");
        }
        _journal.groups.push_back(_open);
        _journal.flushed.push_back(_durable);
        _journal.committed.insert(_open.begin(), _open.end());
    }
    void AbandonGroup() { _open.clear(); }

private:
    Journal& _journal;
    std::vector<int> _open;
    std::size_t _savepoint = 0;
    bool _durable = false;
};

using Group = devserver::CommitGroup<Connection>;

// Write 0 commits alone while the first commit is held; the writes of p_works (values 1, 2, ...)
// arrive meanwhile and so form the second group. Returns, for each of them, whether its value
// was committed when its Run returned, or the fault it threw.
std::vector<std::string> SecondGroup(Journal& p_journal, Group& p_group,
                                     const std::vector<std::function<void(Connection&)>>& p_works,
                                     const std::vector<bool>& p_durable = {}) {
    std::promise<void> release;
    // The future is in place before the first thread exists, so the first commit cannot slip past
    // the hold.
    p_journal.holdFirstCommit = release.get_future().share();
    std::thread first([&] {
        Connection connection(p_journal);
        p_group.Run(connection, [](Connection& p_connection) { p_connection.Write(0); });
    });
    // Only once the first commit has begun do the other writers start; earlier ones could join its
    // group instead of the second.
    EXPECT_TRUE(WaitFor([&] { return p_journal.commitsBegun.load() == 1; }));

    // Sized up front so that each thread writes its own slot and the vector never moves while they
    // run.
    std::vector<std::string> outcomes(p_works.size());
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < p_works.size(); ++i) {
        // The index is copied, since the loop variable changes while the thread is running.
        threads.emplace_back([&, i] {
            Connection connection(p_journal);
            try {
                // A writer without an entry in p_durable counts as durable, so an empty list makes
                // the whole second group durable.
                p_group.Run(connection, p_works[i], i < p_durable.size() ? p_durable[i] : true);
                outcomes[i] =
                    p_journal.Committed(static_cast<int>(i) + 1) ? "committed" : "returned uncommitted";
            } catch (const std::exception& p_error) {
                outcomes[i] = p_error.what();
            }
        });
    }
    // Releasing the first commit before all writers are queued could split them over several
    // groups, and the counts checked by the callers would then vary from run to run.
    EXPECT_TRUE(WaitFor([&] { return p_group.Waiting() == p_works.size(); }));
    release.set_value();
    first.join();
    for (auto& thread : threads) {
        thread.join();
    }
    return outcomes;
}

// Copies the value into the returned function, which may therefore run later on another thread.
std::function<void(Connection&)> Writes(int p_value) {
    return [p_value](Connection& p_connection) { p_connection.Write(p_value); };
}

TEST(CommitGroup, WritesArrivingDuringACommitShareTheNextAndEachReturnsOnceItsOwnIsCommitted) {
    Journal journal;
    Group group;
    std::vector<std::function<void(Connection&)>> works;
    // Values start at 1 because SecondGroup uses 0 for the held write and looks for value i + 1
    // for the work at index i.
    for (int value = 1; value <= 24; ++value) {
        works.push_back(Writes(value));
    }
    const auto outcomes = SecondGroup(journal, group, works);
    for (const auto& outcome : outcomes) {
        EXPECT_EQ(outcome, "committed");
    }
    ASSERT_EQ(journal.groups.size(), 2u);
    EXPECT_EQ(journal.groups[0], std::vector<int>{0});
    // Compared as a set, since the threads may queue in any order. 24 distinct values show that
    // none was dropped.
    EXPECT_EQ(std::set<int>(journal.groups[1].begin(), journal.groups[1].end()).size(), 24u);
    // One commit for the held write and one shared by the 24 others.
    EXPECT_EQ(group.Commits(), 2);
    EXPECT_EQ(group.Waiting(), 0u);
}

TEST(CommitGroup, AFaultyWriteFailsAloneAndAFailedCommitFailsTheWholeGroup) {
    {
        Journal journal;
        Group group;
        const auto outcomes = SecondGroup(journal, group,
                                          {Writes(1),
                                           [](Connection& p_connection) {
                                               p_connection.Write(2);
                                               // Thrown after its write, so the group has something
                                               // to undo: the 2 must go while 1 and 3 stay.
                                               throw std::runtime_error("bad row");
                                           },
                                           Writes(3)});
        EXPECT_EQ(outcomes, (std::vector<std::string>{"committed", "bad row", "committed"}));
        EXPECT_FALSE(journal.Committed(2)); // its part was undone
    }
    {
        Journal journal;
        journal.failNextCommit = true;
        Group group;
        // The held first commit is the one that fails; the second group commits.
        std::promise<void> release;
        // The hold is set up by hand here, since SecondGroup has no handler for a fault in its
        // first thread.
        journal.holdFirstCommit = release.get_future().share();
        std::string firstOutcome;
        std::thread first([&] {
            Connection connection(journal);
            try {
                group.Run(connection, Writes(7));
                firstOutcome = "committed";
            } catch (const devserver::StoreUnavailable& p_error) {
                firstOutcome = p_error.what();
            }
        });
        ASSERT_TRUE(WaitFor([&] { return journal.commitsBegun.load() == 1; }));
        release.set_value();
        first.join();
        EXPECT_EQ(firstOutcome, "the disk went away");
        EXPECT_FALSE(journal.Committed(7));
        // The same group is used again after the failure, to show that a failed commit does not
        // block later writes.
        Connection connection(journal);
        group.Run(connection, Writes(8));
        EXPECT_TRUE(journal.Committed(8));
    }
}

TEST(CommitGroup, AGroupIsFlushedWhenAnyOfItsWritesMustBeDurable) {
    struct Case {
        std::vector<bool> durable;
        bool flushed;
    };
    // The two cases differ in one writer: with none of the three durable the group is not flushed,
    // with the middle one durable it is.
    for (const Case& each : std::vector<Case>{{{false, false, false}, false}, {{false, true, false}, true}}) {
        Journal journal;
        Group group;
        const auto outcomes = SecondGroup(journal, group, {Writes(1), Writes(2), Writes(3)}, each.durable);
        EXPECT_EQ(outcomes, (std::vector<std::string>(3, "committed")));
        ASSERT_EQ(journal.flushed.size(), 2u);
        EXPECT_TRUE(journal.flushed[0]); // write 0, durable by default
        EXPECT_EQ(journal.flushed[1], each.flushed);
    }
}

// Counts what reaches the write-ahead log of any SQLite file opened while it is the default:
// frames written, and how many of them a flush (xSync) has covered.
struct WalCounts {
    // Rises by one for each write call on a log file, whatever its size. Atomic, because
    // connections on several threads write at once.
    static inline std::atomic<std::int64_t> written{0};
    // Holds the value that written had when the latest successful flush began, so equality with
    // written means that nothing is left unflushed.
    static inline std::atomic<std::int64_t> flushed{0};
    // While set, the next flush of a log waits for it (a slow disk).
    static inline std::shared_future<void> holdNextFlush;
    // Set by the flush that takes the hold, which both announces it to the test and lets other
    // flushes pass. It stays set until a test clears it.
    static inline std::atomic<bool> flushHeld{false};
};

// What SQLite holds for each open file. The base must come first, because SQLite passes a pointer
// to it and the functions below cast that pointer back to the whole struct. The real file's own
// data lies directly behind the struct, in the same block of memory.
struct CountedFile {
    sqlite3_file base;
    sqlite3_file* real;
    // Fixed when the file is opened, so the write and flush functions need not look at names.
    bool wal;
};

// One method table shared by all wrapped files; what differs from file to file is reached through
// Real.
sqlite3_io_methods g_countedMethods;
sqlite3_vfs g_countingVfs;
sqlite3_vfs* g_realVfs = nullptr;

sqlite3_file* Real(sqlite3_file* p_file) {
    return reinterpret_cast<CountedFile*>(p_file)->real;
}

// Closes the inner file only. There is nothing to free, as the memory for both belongs to SQLite.
int CountedClose(sqlite3_file* p_file) {
    return Real(p_file)->pMethods->xClose(Real(p_file));
}
int CountedRead(sqlite3_file* p_file, void* p_data, int p_amount, sqlite3_int64 p_offset) {
    return Real(p_file)->pMethods->xRead(Real(p_file), p_data, p_amount, p_offset);
}
int CountedWrite(sqlite3_file* p_file, const void* p_data, int p_amount, sqlite3_int64 p_offset) {
    // Counted before the write is passed on, so an unflushed frame can never be missed by a
    // comparison made in between.
    if (reinterpret_cast<CountedFile*>(p_file)->wal) {
        ++WalCounts::written;
    }
    return Real(p_file)->pMethods->xWrite(Real(p_file), p_data, p_amount, p_offset);
}
int CountedTruncate(sqlite3_file* p_file, sqlite3_int64 p_size) {
    return Real(p_file)->pMethods->xTruncate(Real(p_file), p_size);
}
int CountedSync(sqlite3_file* p_file, int p_flags) {
    // The order of the conditions matters: flushHeld is touched only for a log file while a hold
    // is set. exchange returns the old value, so of several flushes just the first one waits.
    if (reinterpret_cast<CountedFile*>(p_file)->wal && WalCounts::holdNextFlush.valid() &&
        !WalCounts::flushHeld.exchange(true)) {
        WalCounts::holdNextFlush.wait();
    }
    // Read before the real flush starts, since a write that arrives during it may not be covered.
    // If 10 writes are counted here and an 11th comes in while xSync runs, flushed rises to 10 and
    // not to 11.
    const std::int64_t written = WalCounts::written.load();
    const int result = Real(p_file)->pMethods->xSync(Real(p_file), p_flags);
    if (result == SQLITE_OK && reinterpret_cast<CountedFile*>(p_file)->wal) {
        std::int64_t seen = WalCounts::flushed.load();
        // Raises flushed to this flush's count but never lowers it. If another thread has already
        // stored 12 and this one has 10, the loop ends at once. A failed exchange reloads seen, so
        // the comparison is made afresh.
        while (written > seen && !WalCounts::flushed.compare_exchange_weak(seen, written)) {
        }
    }
    return result;
}

// The rest go straight to the real file.
int PassFileSize(sqlite3_file* p_file, sqlite3_int64* p_size) {
    return Real(p_file)->pMethods->xFileSize(Real(p_file), p_size);
}
int PassLock(sqlite3_file* p_file, int p_lock) {
    return Real(p_file)->pMethods->xLock(Real(p_file), p_lock);
}
int PassUnlock(sqlite3_file* p_file, int p_lock) {
    return Real(p_file)->pMethods->xUnlock(Real(p_file), p_lock);
}
int PassCheckReservedLock(sqlite3_file* p_file, int* p_out) {
    return Real(p_file)->pMethods->xCheckReservedLock(Real(p_file), p_out);
}
int PassFileControl(sqlite3_file* p_file, int p_op, void* p_arg) {
    return Real(p_file)->pMethods->xFileControl(Real(p_file), p_op, p_arg);
}
int PassSectorSize(sqlite3_file* p_file) {
    return Real(p_file)->pMethods->xSectorSize(Real(p_file));
}
int PassDeviceCharacteristics(sqlite3_file* p_file) {
    return Real(p_file)->pMethods->xDeviceCharacteristics(Real(p_file));
}
// Write-ahead logging shares its index between connections through these shared-memory methods, so
// they must be passed on for the log to be used.
int PassShmMap(sqlite3_file* p_file, int p_page, int p_size, int p_extend, void volatile** p_out) {
    return Real(p_file)->pMethods->xShmMap(Real(p_file), p_page, p_size, p_extend, p_out);
}
int PassShmLock(sqlite3_file* p_file, int p_offset, int p_count, int p_flags) {
    return Real(p_file)->pMethods->xShmLock(Real(p_file), p_offset, p_count, p_flags);
}
void PassShmBarrier(sqlite3_file* p_file) {
    Real(p_file)->pMethods->xShmBarrier(Real(p_file));
}
int PassShmUnmap(sqlite3_file* p_file, int p_delete) {
    return Real(p_file)->pMethods->xShmUnmap(Real(p_file), p_delete);
}

// Opens the real file inside the memory SQLite has provided and puts the counting methods in front
// of it. The SQLite file layer passed in is the counting one and is ignored.
int CountedOpen(sqlite3_vfs*, const char* p_name, sqlite3_file* p_file, int p_flags, int* p_outFlags) {
    auto* counted = reinterpret_cast<CountedFile*>(p_file);
    // Points just past the wrapper struct. The room for it comes from the enlarged szOsFile set in
    // CountingVfs.
    counted->real = reinterpret_cast<sqlite3_file*>(counted + 1);
    counted->wal = (p_flags & SQLITE_OPEN_WAL) != 0;
    // The real layer gets itself as first argument, because its open function may rely on its own
    // data there.
    const int result = g_realVfs->xOpen(g_realVfs, p_name, counted->real, p_flags, p_outFlags);
    if (result != SQLITE_OK || counted->real->pMethods == nullptr) {
        // Null methods tell SQLite that there is no open file here, so it will not call xClose on
        // it.
        counted->base.pMethods = nullptr;
        return result;
    }
    // Set once: calls reach each file's own real methods.
    static std::once_flag once;
    // Files may be opened on several threads at once; call_once lets one of them fill the table
    // while the others wait until it is complete.
    std::call_once(once, [&] {
        g_countedMethods = {};
        // Version 2 includes the shared-memory methods that the log needs. The memory-mapping
        // methods belong to version 3, so SQLite reads through xRead.
        g_countedMethods.iVersion = 2; // no memory-mapped reads
        g_countedMethods.xFileSize = PassFileSize;
        g_countedMethods.xLock = PassLock;
        g_countedMethods.xUnlock = PassUnlock;
        g_countedMethods.xCheckReservedLock = PassCheckReservedLock;
        g_countedMethods.xFileControl = PassFileControl;
        g_countedMethods.xSectorSize = PassSectorSize;
        g_countedMethods.xDeviceCharacteristics = PassDeviceCharacteristics;
        g_countedMethods.xShmMap = PassShmMap;
        g_countedMethods.xShmLock = PassShmLock;
        g_countedMethods.xShmBarrier = PassShmBarrier;
        g_countedMethods.xShmUnmap = PassShmUnmap;
        g_countedMethods.xClose = CountedClose;
        g_countedMethods.xRead = CountedRead;
        g_countedMethods.xWrite = CountedWrite;
        g_countedMethods.xTruncate = CountedTruncate;
        g_countedMethods.xSync = CountedSync;
    });
    counted->base.pMethods = &g_countedMethods;
    return result;
}

// Makes the counting layer the default for as long as the object lives. Declare it before the
// stores in a test: they are then destroyed first and close their files while the layer is still
// registered.
class CountingVfs {
public:
    CountingVfs() {
        g_realVfs = sqlite3_vfs_find(nullptr);
        // Starts as a copy of the default layer, so whatever is not replaced below behaves as
        // before.
        g_countingVfs = *g_realVfs;
        g_countingVfs.zName = "counting";
        // SQLite sets aside szOsFile bytes for each open file, which must hold the wrapper and the
        // real file behind it. With 24 bytes for the one and 120 for the other, that is 144.
        g_countingVfs.szOsFile = static_cast<int>(sizeof(CountedFile)) + g_realVfs->szOsFile;
        g_countingVfs.xOpen = CountedOpen;
        // The 1 makes it the default, so the store picks it up without naming it.
        sqlite3_vfs_register(&g_countingVfs, 1);
    }
    ~CountingVfs() {
        sqlite3_vfs_unregister(&g_countingVfs);
        sqlite3_vfs_register(g_realVfs, 1);
    }
};

// The number goes into the token hash alone, so two users differ in that field and can be told
// apart by it.
devserver::UserRecord User(int p_number) {
    return {
        0, "hash-" + std::to_string(p_number), "Linux 6.1", "device", "fr", "0.1.0", "2027-01-03 02:00:00"};
}

TEST(SqliteDurableRegistration, AnAnsweredRegistrationIsFlushedToDisk) {
    ScratchFolder dir;
    const auto file = dir.Path() / "users.sqlite3";
    CountingVfs vfs;
    devserver::SqliteStore store(file);
    for (int i = 1; i <= 3; ++i) {
        const std::int64_t flushedBefore = WalCounts::flushed.load();
        const auto registration = store.Register(User(i), "signature-" + std::to_string(i), "sealed");
        EXPECT_TRUE(registration.created);
        // Every log frame written so far, this registration's included, has been flushed.
        EXPECT_GT(WalCounts::flushed.load(), flushedBefore) << i;
        EXPECT_EQ(WalCounts::flushed.load(), WalCounts::written.load()) << i;
    }
}

TEST(SqliteDurableRegistration, ManyAtOnceOnSharedConnectionsAreEachStoredOnceAndVisibleWhenAnswered) {
    ScratchFolder dir;
    const auto file = dir.Path() / "users.sqlite3";
    CountingVfs vfs;
    auto group = std::make_shared<devserver::SqliteStore::Group>();
    constexpr int THREADS = 8;
    constexpr int EACH = 25;
    std::vector<std::unique_ptr<devserver::SqliteStore>> stores;
    for (int t = 0; t < THREADS; ++t) {
        // One connection per thread, all handing their writes to the same group.
        stores.push_back(std::make_unique<devserver::SqliteStore>(file, group));
    }
    std::vector<std::string> faults(THREADS);
    std::vector<std::vector<std::int64_t>> ids(THREADS);
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t) {
        threads.emplace_back([&, t] {
            // Its own reader: what it finds there is committed.
            devserver::SqliteStore reader(file);
            for (int i = 0; i < EACH; ++i) {
                // Gives each thread its own block of numbers: thread 0 has 0 to 24, thread 1 has
                // 25 to 49, and the last ends at 199.
                const int number = t * EACH + i;
                const std::string signature = "signature-" + std::to_string(number);
                try {
                    const auto registration = stores[t]->Register(User(number), signature, "sealed");
                    // Looked up through a separate connection, which cannot see another
                    // connection's uncommitted rows. A registration answered too early would
                    // therefore not be found.
                    const auto found = reader.FindUser(registration.userId);
                    if (!registration.created || !found || found->tokenHash != User(number).tokenHash) {
                        // Faults are gathered per thread and checked after the joins, so a thread
                        // never touches another's text.
                        faults[t] +=
                            "registration " + std::to_string(number) + " not committed when answered; ";
                    }
                    ids[t].push_back(registration.userId);
                    // A resend finds the same account.
                    if (stores[t]->Register(User(number), signature, "sealed").userId !=
                        registration.userId) {
                        faults[t] += "resend " + std::to_string(number) + " made another account; ";
                    }
                } catch (const std::exception& p_error) {
                    faults[t] += p_error.what();
                }
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    for (const auto& fault : faults) {
        EXPECT_EQ(fault, "");
    }
    std::set<std::int64_t> answered;
    for (const auto& each : ids) {
        answered.insert(each.begin(), each.end());
    }
    // 8 threads with 25 registrations each must give 200 different ids; a shared id would make the
    // set smaller.
    EXPECT_EQ(answered.size(), static_cast<std::size_t>(THREADS * EACH));
    const auto users = stores[0]->ListUsers();
    EXPECT_EQ(users.size(), static_cast<std::size_t>(THREADS * EACH));
    EXPECT_EQ(WalCounts::flushed.load(), WalCounts::written.load());
    // Each thread calls Register twice per number, so 400 commits is the most there can be when
    // nothing is grouped. The bound does not demand grouping, which depends on timing.
    EXPECT_LE(group->Commits(), 2 * THREADS * EACH);
}

TEST(SqliteDurableRegistration, OtherWritesWaitForASlowFlushInTheGroupInsteadOfFailingOnTheLock) {
    ScratchFolder dir;
    const auto file = dir.Path() / "users.sqlite3";
    CountingVfs vfs;
    auto group = std::make_shared<devserver::SqliteStore::Group>();
    devserver::SqliteStore registering(file, group);
    devserver::SqliteStore answering(file, group);
    const auto user = registering.Register(User(1), "signature-1", "sealed").userId;

    // The next registration's flush takes longer than a lock wait may (250 ms).
    std::promise<void> release;
    // Cleared before the new hold is set; a value left over from an earlier hold would let the
    // flush run straight through.
    WalCounts::flushHeld = false;
    WalCounts::holdNextFlush = release.get_future().share();
    std::thread slow([&] { registering.Register(User(2), "signature-2", "sealed"); });
    // From here on the slow registration is inside its flush, so the writes below really do meet a
    // commit in progress.
    ASSERT_TRUE(WaitFor([] { return WalCounts::flushHeld.load(); }));
    std::atomic<bool> done{false};
    std::string outcome;
    std::thread other([&] {
        try {
            outcome = answering.MarkAnswered(user, "reload-1", 100) ? "inserted" : "answered before";
            answering.ForgetSealedToken(user);
            outcome += ", token forgotten";
        } catch (const std::exception& p_error) {
            outcome = p_error.what();
        }
        done = true;
    });
    // Ends either when the other write is queued in the group or when its thread has finished. The
    // second case means that it did not wait, and the next check then prints its outcome.
    ASSERT_TRUE(WaitFor([&] { return group->Waiting() == 1 || done.load(); }, std::chrono::seconds(5)));
    EXPECT_FALSE(done.load()) << outcome;
    release.set_value();
    slow.join();
    other.join();
    // Emptied after both threads are joined, because CountedSync reads the future without a lock.
    WalCounts::holdNextFlush = {};
    EXPECT_EQ(outcome, "inserted, token forgotten");
    // The same user and request a second time: the row from the first call is found and nothing is
    // inserted.
    EXPECT_FALSE(answering.MarkAnswered(user, "reload-1", 101));
    const auto again = registering.Register(User(1), "signature-1", "sealed");
    EXPECT_EQ(again.userId, user);
    // The resend still finds the account, but ForgetSealedToken has removed the token from it.
    EXPECT_EQ(again.sealedToken, "");
    // Writes that need no flush leave the log unflushed until the next registration.
    EXPECT_TRUE(answering.MarkAnswered(user, "reload-2", 102));
    EXPECT_GT(WalCounts::written.load(), WalCounts::flushed.load());
    registering.Register(User(3), "signature-3", "sealed");
    // A flush covers the whole log up to that point, so this registration also takes the frames of
    // the earlier, unflushed write to disk.
    EXPECT_EQ(WalCounts::flushed.load(), WalCounts::written.load());
}

} // namespace
