#include "platform/io/DurableStore.h"

namespace engine {

// The write already synced the file and its folder.
void DurableStore::Changed() {}

bool DurableStore::Idle() {
    return true;
}

} // namespace engine
