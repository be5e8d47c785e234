#pragma once

namespace fivefold_test {

// The one list of the game's process-wide state that a new process starts without: the
// singletons' extra statics, the request counter, stand-ins and overrides. The test world
// calls it between "processes"; fixtures that build their own scenes call it too. The
// `X::Instance()` pointers clear themselves when their objects are destroyed, and static
// events are left by their subscribers' own Subscription objects, so neither is listed.
void ResetGameStatics();

} // namespace fivefold_test
