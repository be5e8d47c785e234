// Compiled with the engine's include root only: a game header must not be found from there.
#include "screens/BoardManager.h"
