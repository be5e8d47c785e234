#pragma once

#include <functional>
#include <memory>

#include "platform/io/WorkQueue.h"

namespace Tessory::Data {

// One background queue that performs threaded saves and deletions in the order they were
// asked for, so a later write of a file can never be overtaken by an earlier one. A thread
// on the desktop; slices between frames in the browser.
class SaveWriter {
public:
    static SaveWriter& Get();

    SaveWriter();
    SaveWriter(const SaveWriter&) = delete;
    SaveWriter& operator=(const SaveWriter&) = delete;
    // Everything posted is written first.
    ~SaveWriter();

    void Post(std::function<void()> p_job);
    // Blocks until every job posted so far has run; synchronous file operations call it
    // first, which keeps them in order with the threaded ones.
    void Flush();

private:
    std::unique_ptr<engine::WorkQueue> _queue;
};

} // namespace Tessory::Data
