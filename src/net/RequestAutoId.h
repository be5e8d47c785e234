#pragma once

namespace Tessory::Networking {

// Hands out request ids: 1, 2, 3 ... within a run of the program. Main thread only.
class RequestAutoId {
public:
    // The current id; the counter then moves on by one.
    static int Id();
    // The next id becomes 1.
    static void Reset();
    // The next id becomes p_initialValue, or 1 when it is 0.
    static void Reset(int p_initialValue);

private:
    static inline int _id = 1;
};

} // namespace Tessory::Networking
