// The control: with the same flags an engine header is found, so the other probe fails for
// the reason it should.
#include "platform/scene/Singleton.h"
