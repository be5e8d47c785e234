// Compiled as the server link compiles: the data owner above it must not be found.
#include "assets/DataManager.h"
