#pragma once

#include <vector>

#include "net/WssRequest.h"
#include "storage/IDataContainer.h"
#include "storage/ISaveFile.h"

namespace Tessory::Data {

// Every queued request until the server has answered it, saved after each change, so that
// requests made offline or left unanswered are sent again, byte for byte, at the next connect.
class OfflineRequestsQueueSO : public IDataContainer, public ISaveFile {
public:
    OfflineRequestsQueueSO() { ResetData(); }

    // Oldest first.
    std::vector<Networking::WssRequest> requestList;

    // Index of the entry the last ProcessRequest matched; -1 when none; 0 after a reset.
    int CachedRequestIndex() const { return _cachedRequestIndex; }

    // Appends and saves.
    void QueueRequest(const Networking::WssRequest& p_WssRequest);
    // Marks the first entry with this id as answered, and saves whether or not one matched.
    void ProcessRequest(int p_requestId);
    // Drops the answered entries, keeping the order of the others; the file is written at the
    // next change.
    void ClearProcessedRequests();

    void ResetData() override;
    void SaveData() override;
    void LoadData() override;
    void DeleteData() override;

    std::string TypeName() const override { return "OfflineRequestsQueueSO"; }
    nlohmann::ordered_json WriteJson() const override;
    void ReadJson(const nlohmann::ordered_json& p_json) override;

private:
    int _cachedRequestIndex = 0;
};

} // namespace Tessory::Data
