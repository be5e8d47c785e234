#include "app/GameManager.h"

#include <spdlog/spdlog.h>

#include <limits>
#include <locale>
#include <string>
#include <vector>

#include "app/Scenes.h"
#include "assets/DataManager.h"
#include "net/ApiManager.h"
#include "net/OfflineRequestsQueueSO.h"
#include "net/RequestAutoId.h"
#include "net/UserAuthRegisterAPI.h"
#include "net/UserDataSO.h"
#include "net/WebSocketsManager.h"
#include "platform/io/Device.h"
#include "platform/loop/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/SceneManager.h"
#include "platform/scene/Tasks.h"

namespace Tessory::Managers {

void GameManager::Awake() {
    ClaimInstance(this);
    // The server link sits below the application: it asks the environment and the game
    // through these.
    WebSocketsManager::SetProductionCheck(
        [this] { return gameEnvironmentType != E_GameEnvironment::Development; });
    Networking::IGameLink::Install(&_serverLinkAnswers);
    engine::GameObject::DontDestroyOnLoad(gameObject());
    // Invariant formatting: every number and date the game writes or parses reads the same
    // whatever the device's language and region. std::locale::global also sets the C
    // library's locale, since the classic locale has a name ("C").
    std::locale::global(std::locale::classic());
}

void GameManager::Start() {
    engine::Engine::targetFrameRate = 60;
    engine::Engine::neverSleep = true;
    ConnectToGameServer();
    engine::SceneManager::LoadScene(GAME_SCENE);
}

void GameManager::OnDestroy() {
    // The object lives until the application ends; this only keeps a dangling pointer from
    // outliving it at shutdown or between tests.
    if (Instance() == this) {
        WebSocketsManager::SetProductionCheck(nullptr);
        Networking::IGameLink::Install(nullptr);
    }
    ReleaseInstance();
}

std::string GameManager::DeviceCountryISOCode() {
    std::string code = engine::Device::RegionCode();
    return code.empty() ? FALLBACK_COUNTRY_ISO_CODE : code;
}

void GameManager::ConnectToGameServer() {
    engine::Tasks::Start(C_ConnectToGameServer());
}

engine::Task GameManager::C_ConnectToGameServer() {
    using Data::DataManager;
    using Networking::RequestAutoId;
    // NOTE: this task belongs to no scene. The play scene's data and API managers are up by
    // the time the socket has opened (that takes at least a frame); should the scene go while
    // the task waits, there is nobody left to log in for and the task ends.
    const auto sceneGone = [] {
        return DataManager::Instance() == nullptr || ApiManager::Instance() == nullptr;
    };

    WebSocketsManager::ConnectSocket();
    co_await engine::WaitWhile{[] { return WebSocketsManager::WebSocketStatus() == 0; }};
    if (sceneGone()) {
        spdlog::error("GameManager::C_ConnectToGameServer(): the play scene has no data or API manager");
        co_return;
    }
    if (!WebSocketsManager::IsConnected()) {
        // New requests carry on from the queued ids instead of repeating them.
        const auto& queued = DataManager::OfflineRequestsQueue().requestList;
        if (!queued.empty()) {
            const int last = queued.back().requestId;
            RequestAutoId::Reset(last < std::numeric_limits<int>::max() ? last + 1 : last);
        }
        co_return;
    }

    if (!DataManager::UserData().IsPlayerRegistered()) {
        ApiManager::UserAuthRegister().RegisterUser();
        co_await engine::WaitUntil{
            [&] { return sceneGone() || DataManager::UserData().IsPlayerRegistered(); }};
        if (sceneGone()) {
            co_return;
        }
    }
    ApiManager::UserAuthRegister().AuthUser();
    co_await engine::WaitUntil{[&] { return sceneGone() || DataManager::UserData().IsUserAuthed(); }};
    if (sceneGone()) {
        co_return;
    }

    DataManager::OfflineRequestsQueue().ClearProcessedRequests();
    if (DataManager::OfflineRequestsQueue().requestList.empty()) {
        ApiManager::UserAuthRegister().SendAPIRequest(E_WssEndPoint::user_reload);
        co_return;
    }
    // Resent unchanged: the same ids, times and signatures as when they were queued.
    std::vector<std::string> messages;
    for (const Networking::WssRequest& request : DataManager::OfflineRequestsQueue().requestList) {
        messages.push_back(request.requestMessage);
    }
    for (const std::string& message : messages) {
        WebSocketsManager::SendRequest(message);
    }
    RequestAutoId::Reset();
    // NOTE: an empty list means a reconnect has cleared the answered entries meanwhile.
    co_await engine::WaitUntil{[&] {
        if (sceneGone()) {
            return true;
        }
        const auto& list = DataManager::OfflineRequestsQueue().requestList;
        return list.empty() || list.back().isProcessed;
    }};
    if (sceneGone()) {
        co_return;
    }
    DataManager::OfflineRequestsQueue().requestList.clear();
    ApiManager::UserAuthRegister().SendAPIRequest(E_WssEndPoint::user_reload);
}

} // namespace Tessory::Managers
