// Messages from the game server through the real dispatcher: the play scene's data manager
// and API manager, no server. Properties: nothing escapes a frame, and no message, however
// formed, touches a waiting request of the offline queue other than the one it answers.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "FuzzSupport.h"
#include "assets/DataManager.h"
#include "assets/DataManagerBuilder.h"
#include "net/ApiManager.h"
#include "net/ApiManagerBuilder.h"
#include "net/OfflineRequestsQueueSO.h"
#include "net/ResponseMessage.h"
#include "net/WebSocketsManager.h"
#include "net/WssRequest.h"
#include "platform/io/Paths.h"
#include "platform/io/Settings.h"
#include "platform/loop/Engine.h"
#include "platform/net/WebSocketClient.h"
#include "platform/scene/GameObject.h"

using Tessory::Data::DataManager;

// Everything here is built once per process and kept for all inputs. The host is the loopback
// address and the settings are in place before the managers are built. The three requests give
// later messages something to hit or to leave alone.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietLog();
    engine::Paths::SetPersistentDataPath(fuzz::Scratch());
    engine::Settings::Override("FIVEFOLD_SERVER_HOST", "127.0.0.1");
    engine::Settings::Override("FIVEFOLD_SERVER_PORT", "1");
    engine::Settings::Override("FIVEFOLD_SIGNING_SECRET", "fuzz-signing-secret-0024");
    engine::Engine::Reset();
    engine::GameObject& managers = engine::GameObject::Create("Managers");
    Tessory::Data::BuildDataManager(managers);
    Tessory::Managers::BuildApiManager(managers);
    engine::Engine::Frame(1.0 / 60);
    for (int i = 0; i < 3; ++i) {
        DataManager::OfflineRequestsQueue().QueueRequest(
            Tessory::Networking::WssRequest(E_WssEndPoint::user_reload));
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* p_data, std::size_t p_size) {
    static engine::WebSocketClient client{"wss://127.0.0.1:1/"};
    const std::string text(fuzz::Text(p_data, p_size));
    const auto root = Tessory::Networking::ResponseMessage::Parse(text);
    // A text that does not parse counts as id 0, so in that case only an entry with id 0 would be
    // left out of the check.
    const int answered = root ? Tessory::Networking::ResponseMessage::RequestId(*root) : 0;
    // The queue carries over from one input to the next, and a request answered earlier stays
    // processed. The list of waiting ids is therefore taken anew before each message, without the
    // one request this message may mark.
    std::vector<int> waiting;
    for (const auto& request : DataManager::OfflineRequestsQueue().requestList) {
        if (!request.isProcessed && request.requestId != answered) {
            waiting.push_back(request.requestId);
        }
    }
    Tessory::Managers::WebSocketsManager::OnMessageReceived(client, text);
    engine::Engine::Frame(1.0 / 60);
    for (const int id : waiting) {
        const auto& list = DataManager::OfflineRequestsQueue().requestList;
        // Requests are looked up by id and not by position, in the list as it stands after the
        // message and a frame. An entry that was removed fails here just like one that was wrongly
        // marked.
        fuzz::Check(std::any_of(list.begin(), list.end(),
                                [id](const auto& p_request) {
                                    return p_request.requestId == id && !p_request.isProcessed;
                                }),
                    "a request waits until its own answer comes", text);
    }
    return 0;
}
