#include "platform/io/WorkQueue.h"

namespace engine {

// The desktop has threads to spare.
std::unique_ptr<WorkQueue> WorkQueue::Create() {
    return Threaded();
}

} // namespace engine
