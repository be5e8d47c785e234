#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <vector>

#include "Store.h"

namespace devserver {

// Durable commits, grouped: writes that arrive while a commit is being flushed wait and then go
// to disk together in the next one, so one flush serves them all. A caller returns only once
// the transaction holding its write has committed.
//
// Writes that need not be durable when their caller returns (p_durable false) share groups too:
// one transaction for many writes instead of one each, and no lock waits between the
// connections of one process. A group is flushed when any of its writes is durable.
//
// Connection provides BeginGroup(bool durable), Savepoint(), ReleaseSavepoint(),
// RollbackToSavepoint(), EndGroup() (durable once it returns, if begun so) and AbandonGroup(). One group is
// shared by every connection to the same store in a process; each connection is used by one thread at a time.
template <class Connection>
class CommitGroup {
public:
    using Work = std::function<void(Connection&)>;

    // Runs p_work in a group transaction, on p_connection or on the connection of whichever
    // caller commits the group, and returns once that transaction is committed. Rethrows what
    // p_work threw (its own changes undone, the others' kept), or, for every write of the group,
    // what beginning or committing the transaction threw.
    void Run(Connection& p_connection, Work p_work, bool p_durable = true) {
        Entry entry;
        entry.work = std::move(p_work);
        entry.durable = p_durable;
        std::unique_lock lock(_mutex);
        _waiting.push_back(&entry);
        while (!entry.done) {
            if (_committing) {
                _changed.wait(lock);
                continue;
            }
            _committing = true;
            std::vector<Entry*> group;
            group.swap(_waiting);
            lock.unlock();
            Commit(p_connection, group);
            lock.lock();
            _committing = false;
            ++_commits;
            for (Entry* each : group) {
                each->done = true;
            }
            _changed.notify_all();
        }
        if (entry.error) {
            std::rethrow_exception(entry.error);
        }
    }

    // Writes waiting for the next commit.
    std::size_t Waiting() const {
        std::lock_guard lock(_mutex);
        return _waiting.size();
    }
    // Group transactions tried so far.
    std::int64_t Commits() const {
        std::lock_guard lock(_mutex);
        return _commits;
    }

private:
    struct Entry {
        Work work;
        std::exception_ptr error;
        bool durable = true;
        bool done = false;
    };

    static void Commit(Connection& p_connection, const std::vector<Entry*>& p_group) {
        const bool durable = std::any_of(p_group.begin(), p_group.end(),
                                         [](const Entry* p_entry) { return p_entry->durable; });
        try {
            p_connection.BeginGroup(durable);
            for (Entry* each : p_group) {
                p_connection.Savepoint();
                try {
                    each->work(p_connection);
                } catch (const StoreUnavailable&) {
                    // The connection itself failed: nothing of the group can be trusted.
                    throw;
                } catch (...) {
                    each->error = std::current_exception();
                    p_connection.RollbackToSavepoint();
                }
                p_connection.ReleaseSavepoint();
            }
            p_connection.EndGroup();
        } catch (...) {
            p_connection.AbandonGroup();
            for (Entry* each : p_group) {
                if (!each->error) {
                    each->error = std::current_exception();
                }
            }
        }
    }

    mutable std::mutex _mutex;
    std::condition_variable _changed;
    std::vector<Entry*> _waiting;
    bool _committing = false;
    std::int64_t _commits = 0;
};

} // namespace devserver
