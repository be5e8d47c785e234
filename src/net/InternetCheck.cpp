#include "net/InternetCheck.h"

#include <cstdlib>
#include <filesystem>

#include "net/WebSocketsManager.h"
#include "platform/io/Settings.h"
#include "platform/net/HttpGet.h"
#include "platform/scene/Tasks.h"

namespace {

// The development server's certificate, trusted besides the system store when it exists (a
// missing file would fail every check).
std::string ExtraTrustFile() {
    std::string path = engine::Settings::Text(Tessory::Managers::WebSocketsManager::CA_FILE_SETTING);
    if (path.rfind("~/", 0) == 0) {
        const char* home = std::getenv("HOME");
        path = home != nullptr && *home != '\0' ? std::string(home) + path.substr(1) : std::string();
    }
    std::error_code ignored;
    return !path.empty() && std::filesystem::is_regular_file(path, ignored) ? path : std::string();
}

} // namespace

void InternetCheck::Awake() {
    ClaimInstance(this);
}

void InternetCheck::OnDestroy() {
    ReleaseInstance();
}

std::string InternetCheck::GetUri(E_CheckURI) {
    return engine::Settings::Text(URL_SETTING);
}

void InternetCheck::InternetRequiredAction(E_CheckURI p_Uri, std::function<void()> OnSuccessAction,
                                           std::function<void()> OnFailAction) {
    engine::Tasks::Start(C_InternetRequiredAction(p_Uri, std::move(OnSuccessAction), std::move(OnFailAction)),
                         &gameObject());
}

engine::Task InternetCheck::C_InternetRequiredAction(E_CheckURI p_Uri, std::function<void()> OnSuccessAction,
                                                     std::function<void()> OnFailAction) {
    engine::HttpGetOptions options;
    options.caFile = ExtraTrustFile();
    engine::HttpGet request(GetUri(p_Uri), std::move(options));
    request.Send();
    // NOTE: the request moves on only while it is polled; each waiting check polls once a
    // frame. The outcome is never told within the call that started the check.
    do {
        co_await engine::NextFrame{};
        engine::HttpGet::Poll();
    } while (!request.IsDone());
    if (request.Succeeded()) {
        if (OnSuccessAction) {
            OnSuccessAction();
        }
    } else if (OnFailAction) {
        OnFailAction();
    }
}
