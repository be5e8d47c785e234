#pragma once

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace Tessory::Data {

// One background thread that performs threaded saves and deletions in the order they were
// asked for, so a later write of a file can never be overtaken by an earlier one.
class SaveWriter {
public:
    static SaveWriter& Get();

    SaveWriter() = default;
    SaveWriter(const SaveWriter&) = delete;
    SaveWriter& operator=(const SaveWriter&) = delete;
    ~SaveWriter();

    void Post(std::function<void()> p_job);
    // Blocks until every job posted so far has run; synchronous file operations call it
    // first, which keeps them in order with the threaded ones.
    void Flush();

private:
    void Run();

    std::mutex _mutex;
    std::condition_variable _wake;
    std::condition_variable _idle;
    std::deque<std::function<void()>> _jobs;
    bool _busy = false;
    bool _stopping = false;
    std::thread _thread;
};

} // namespace Tessory::Data
