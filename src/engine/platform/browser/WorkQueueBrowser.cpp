#include "platform/io/WorkQueue.h"

namespace engine {

// No thread may be required: a page on a plain host, or a phone without SharedArrayBuffer,
// has none. The browser's loop runs the slices between frames.
std::unique_ptr<WorkQueue> WorkQueue::Create() {
    return Sliced();
}

} // namespace engine
