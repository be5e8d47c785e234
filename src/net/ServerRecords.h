#pragma once

namespace Tessory::Data {
class OfflineRequestsQueueSO;
class UserDataSO;
} // namespace Tessory::Data

namespace Tessory::Networking {

// The two records the server link works on. Their owner (the data manager, above the link)
// hands them in when it has loaded them and takes them back when it goes.
class ServerRecords {
public:
    static void HandIn(Data::UserDataSO* p_user, Data::OfflineRequestsQueueSO* p_queue);
    static void TakeBack();

    static bool Present() { return s_user != nullptr && s_queue != nullptr; }
    // Both throw std::logic_error while no record is handed in.
    static Data::UserDataSO& User();
    static Data::OfflineRequestsQueueSO& Queue();

private:
    static inline Data::UserDataSO* s_user = nullptr;
    static inline Data::OfflineRequestsQueueSO* s_queue = nullptr;
};

} // namespace Tessory::Networking
