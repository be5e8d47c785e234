#include <emscripten.h>

#include "platform/io/DurableStore.h"

// The page mounts IDBFS on the data folder and loads it before main (web/shell.js). One flush
// runs at a time; changes during it ask for one more, so the last change always reaches
// IndexedDB.
// clang-format off
EM_JS(void, fivefold_store_flush, (), {
    var state = Module.fivefoldStore || (Module.fivefoldStore = {running : false, again : false});
    if (state.running) {
        state.again = true;
        return;
    }
    state.running = true;
    FS.syncfs(
        false, function(error) {
            state.running = false;
            if (error) {
                console.error('[Store] cannot write the saves to IndexedDB: ' + error);
            }
            if (state.again) {
                state.again = false;
                _fivefold_store_flush_again();
            }
        });
});
// clang-format on

// clang-format off
EM_JS(int, fivefold_store_idle, (), {
    var state = Module.fivefoldStore;
    return !state || (!state.running && !state.again) ? 1 : 0;
});
// clang-format on

extern "C" EMSCRIPTEN_KEEPALIVE void fivefold_store_flush_again() {
    fivefold_store_flush();
}

namespace engine {

void DurableStore::Changed() {
    fivefold_store_flush();
}

bool DurableStore::Idle() {
    return fivefold_store_idle() != 0;
}

} // namespace engine
