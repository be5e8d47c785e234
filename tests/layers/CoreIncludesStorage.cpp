// The control for the game probes: with the core library's flags its own folder and the
// one below are found, so the other probes fail for the reason they should.
#include "core/HardModeRules.h"
#include "storage/ISaveFile.h"
