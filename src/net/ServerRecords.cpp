/*
 * Keeps two plain pointers that the server link shares, and turns a use before the hand-in or
 * after the take-back into an exception instead of a null dereference; the records still belong to
 * whoever handed them in.
 */
#include "net/ServerRecords.h"

#include <stdexcept>

namespace Tessory::Networking {

void ServerRecords::HandIn(Data::UserDataSO* p_user, Data::OfflineRequestsQueueSO* p_queue) {
    s_user = p_user;
    s_queue = p_queue;
}

void ServerRecords::TakeBack() {
    s_user = nullptr;
    s_queue = nullptr;
}

Data::UserDataSO& ServerRecords::User() {
    if (s_user == nullptr) {
        throw std::logic_error("ServerRecords::User(): no user record is handed in");
    }
    return *s_user;
}

Data::OfflineRequestsQueueSO& ServerRecords::Queue() {
    if (s_queue == nullptr) {
        throw std::logic_error("ServerRecords::Queue(): no request queue is handed in");
    }
    return *s_queue;
}

} // namespace Tessory::Networking
