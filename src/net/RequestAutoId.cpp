#include "net/RequestAutoId.h"

#include <limits>

namespace Tessory::Networking {

int RequestAutoId::Id() {
    const int id = _id;
    // Wrap instead of overflowing; ids only need to differ from the recent ones.
    _id = id == std::numeric_limits<int>::max() ? 1 : id + 1;
    return id;
}

void RequestAutoId::Reset() {
    _id = 1;
}

void RequestAutoId::Reset(int p_initialValue) {
    _id = p_initialValue == 0 ? 1 : p_initialValue;
}

} // namespace Tessory::Networking
