// Compiled as the core library compiles: the screens above it must not be found.
#include "screens/BoardManager.h"
