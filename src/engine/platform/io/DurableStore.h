#pragma once

namespace engine {

// Where the data folder's files become durable. On the desktop a file is on the disk when
// FileIO's write has synced it. In the browser the folder is a copy in memory of the page's
// IndexedDB store, and every change is flushed there at once (a closed tab runs nothing).
class DurableStore {
public:
    // A file of the data folder was written, replaced or removed.
    static void Changed();
    // No flush still running or owed (tests and the pause wait for this in the browser).
    static bool Idle();
};

} // namespace engine
