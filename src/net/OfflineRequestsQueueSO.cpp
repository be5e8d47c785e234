/*
 * Keeps requests in memory and mirrors them to a save file as JSON. Adding a request and marking
 * one as answered write the file at once through SaveData, while dropping the answered ones
 * changes memory only. WriteJson and ReadJson convert between the live list and the private
 * SavedQueue form, whose Fields functions set the layout of the file.
 */
#include "net/OfflineRequestsQueueSO.h"

#include <algorithm>

#include "platform/io/JsonFields.h"
#include "storage/SaveFiles.h"

namespace Tessory::Data {
namespace {

// The saved fields of one queued request, in file order. The envelope's build-time content
// is not saved: the signed message is all a resend needs.
struct SavedRequest {
    Networking::WssRequest request;

    // Self can be const or not, so one field list serves both writing and reading.
    template <typename Self, typename Visitor>
    static void Fields(Self& p_self, Visitor& p_visit) {
        // These strings are the keys in the file; a renamed one no longer matches saves already on
        // disk.
        p_visit("requestEndPoint", p_self.request.requestEndPoint);
        p_visit("requestId", p_self.request.requestId);
        p_visit("requestMessage", p_self.request.requestMessage);
        p_visit("isProcessed", p_self.request.isProcessed);
    }
};

struct SavedQueue {
    std::vector<SavedRequest> requestList;

    template <typename Self, typename Visitor>
    static void Fields(Self& p_self, Visitor& p_visit) {
        p_visit("requestList", p_self.requestList);
    }
};

} // namespace

void OfflineRequestsQueueSO::QueueRequest(const Networking::WssRequest& p_WssRequest) {
    requestList.push_back(p_WssRequest);
    SaveData();
}

void OfflineRequestsQueueSO::ProcessRequest(int p_requestId) {
    const auto found =
        std::find_if(requestList.begin(), requestList.end(),
                     [p_requestId](const auto& p_entry) { return p_entry.requestId == p_requestId; });
    // With ids 5, 6 and 7 queued, processing 6 stores index 1. The index is a position at this
    // moment and is not adjusted when ClearProcessedRequests removes entries.
    _cachedRequestIndex = found == requestList.end() ? -1 : static_cast<int>(found - requestList.begin());
    if (found != requestList.end()) {
        found->isProcessed = true;
    }
    SaveData();
}

void OfflineRequestsQueueSO::ClearProcessedRequests() {
    std::erase_if(requestList, [](const auto& p_entry) { return p_entry.isProcessed; });
}

void OfflineRequestsQueueSO::ResetData() {
    requestList.clear();
    _cachedRequestIndex = 0;
}

void OfflineRequestsQueueSO::SaveData() {
    SaveFiles::SaveToFile(*this, false);
}

void OfflineRequestsQueueSO::LoadData() {
    SaveFiles::LoadFromFile(*this);
}

void OfflineRequestsQueueSO::DeleteData() {
    // Memory is emptied too, so a later save cannot bring the deleted requests back.
    ResetData();
    SaveFiles::DeleteFile(*this, false);
}

nlohmann::ordered_json OfflineRequestsQueueSO::WriteJson() const {
    SavedQueue saved;
    saved.requestList.reserve(requestList.size());
    for (const auto& request : requestList) {
        saved.requestList.push_back({request});
    }
    return engine::JsonFields::Write(saved);
}

void OfflineRequestsQueueSO::ReadJson(const nlohmann::ordered_json& p_json) {
    SavedQueue saved;
    // A present list replaces the whole queue; the entries are read over fresh requests.
    const bool hasList = p_json.contains("requestList");
    engine::JsonFields::Read(saved, p_json);
    // Without the key the queue in memory stays as it is, whereas a present but empty list clears
    // it.
    if (!hasList) {
        return;
    }
    requestList.clear();
    requestList.reserve(saved.requestList.size());
    for (auto& entry : saved.requestList) {
        requestList.push_back(std::move(entry.request));
    }
}

} // namespace Tessory::Data
