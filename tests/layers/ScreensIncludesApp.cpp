// Compiled as the screens compile: the application above them must not be found.
#include "app/SoftCloseManager.h"
