#include "platform/net/HttpGet.h"

#include <curl/curl.h>

#include <stdexcept>
#include <unordered_map>
#include <utility>
#include <vector>

namespace engine {

struct HttpGet::Impl {
    std::string url;
    HttpGetOptions options;
    CURL* easy = nullptr;
    bool started = false;
    bool done = false;
    bool succeeded = false;
    long responseCode = 0;
    std::string error;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    std::function<void(bool)> onDone;
};

namespace {

class Multi {
public:
    static Multi& Instance() {
        static Multi instance;
        return instance;
    }

    ~Multi() {
        for (auto& [easy, impl] : running) {
            curl_multi_remove_handle(handle, easy);
            curl_easy_cleanup(easy);
            impl->easy = nullptr;
        }
        curl_multi_cleanup(handle);
        curl_global_cleanup();
    }

    CURLM* handle = nullptr;
    std::unordered_map<CURL*, std::shared_ptr<HttpGet::Impl>> running;

private:
    Multi() {
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK || (handle = curl_multi_init()) == nullptr) {
            throw std::runtime_error("HttpGet: libcurl cannot start");
        }
    }
};

std::size_t DiscardBody(char*, std::size_t p_size, std::size_t p_count, void*) {
    return p_size * p_count;
}

void Abandon(HttpGet::Impl& p_impl) {
    p_impl.onDone = nullptr;
    if (p_impl.easy == nullptr) {
        return;
    }
    auto& multi = Multi::Instance();
    curl_multi_remove_handle(multi.handle, p_impl.easy);
    multi.running.erase(p_impl.easy);
    curl_easy_cleanup(p_impl.easy);
    p_impl.easy = nullptr;
}

void Complete(HttpGet::Impl& p_impl, CURLcode p_result) {
    curl_easy_getinfo(p_impl.easy, CURLINFO_RESPONSE_CODE, &p_impl.responseCode);
    if (p_result != CURLE_OK) {
        p_impl.error = p_impl.errorBuffer[0] != '\0' ? p_impl.errorBuffer : curl_easy_strerror(p_result);
    } else if (p_impl.responseCode >= 400) {
        p_impl.error = "HTTP status " + std::to_string(p_impl.responseCode);
    } else {
        p_impl.succeeded = true;
    }
    p_impl.done = true;
}

} // namespace

HttpGet::HttpGet(std::string p_url, HttpGetOptions p_options) : _impl(std::make_shared<Impl>()) {
    _impl->url = std::move(p_url);
    _impl->options = std::move(p_options);
}

HttpGet::~HttpGet() {
    if (_impl) {
        Abandon(*_impl);
    }
}

HttpGet::HttpGet(HttpGet&&) noexcept = default;

HttpGet& HttpGet::operator=(HttpGet&& p_other) noexcept {
    if (this != &p_other) {
        if (_impl) {
            Abandon(*_impl);
        }
        _impl = std::move(p_other._impl);
    }
    return *this;
}

void HttpGet::Send(std::function<void(bool)> p_onDone) {
    if (!_impl || _impl->started) {
        return;
    }
    _impl->started = true;
    _impl->onDone = std::move(p_onDone);
    auto& multi = Multi::Instance();
    CURL* easy = curl_easy_init();
    if (easy == nullptr) {
        _impl->error = "cannot create the request";
        _impl->done = true;
        return;
    }
    const auto& options = _impl->options;
    curl_easy_setopt(easy, CURLOPT_URL, _impl->url.c_str());
    curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, options.protocols.c_str());
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, options.maxRedirects);
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(options.timeout.count()));
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(easy, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    if (!options.caFile.empty()) {
        curl_easy_setopt(easy, CURLOPT_CAINFO, options.caFile.c_str());
    }
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, DiscardBody);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, _impl->errorBuffer);
    curl_easy_setopt(easy, CURLOPT_USERAGENT, "fivefold");
    if (curl_multi_add_handle(multi.handle, easy) != CURLM_OK) {
        curl_easy_cleanup(easy);
        _impl->error = "cannot start the request";
        _impl->done = true;
        return;
    }
    _impl->easy = easy;
    multi.running.emplace(easy, _impl);
}

bool HttpGet::IsDone() const {
    return _impl && _impl->done;
}
bool HttpGet::Succeeded() const {
    return _impl && _impl->succeeded;
}
long HttpGet::ResponseCode() const {
    return _impl ? _impl->responseCode : 0;
}

const std::string& HttpGet::Error() const {
    static const std::string none;
    return _impl ? _impl->error : none;
}

void HttpGet::Poll() {
    auto& multi = Multi::Instance();
    if (multi.running.empty()) {
        return;
    }
    int stillRunning = 0;
    curl_multi_perform(multi.handle, &stillRunning);

    // Finish every completed transfer first: a callback may start or drop other requests.
    std::vector<std::shared_ptr<Impl>> finished;
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi.handle, &left)) {
        if (message->msg != CURLMSG_DONE) {
            continue;
        }
        const auto found = multi.running.find(message->easy_handle);
        if (found == multi.running.end()) {
            continue;
        }
        auto impl = found->second;
        Complete(*impl, message->data.result);
        curl_multi_remove_handle(multi.handle, impl->easy);
        curl_easy_cleanup(impl->easy);
        multi.running.erase(found);
        impl->easy = nullptr;
        finished.push_back(std::move(impl));
    }
    for (auto& impl : finished) {
        // A request dropped by an earlier callback has no callback any more.
        if (auto onDone = std::exchange(impl->onDone, nullptr)) {
            onDone(impl->succeeded);
        }
    }
}

std::size_t HttpGet::RunningCount() {
    return Multi::Instance().running.size();
}

} // namespace engine
