/*
 * Asks through the browser's fetch whether an address answers, and hands the result to the game
 * from its own loop. Send enters the request in the Book under a number and starts the fetch; the
 * page calls fivefold_http_done with that number, which queues an Outcome and wakes the loop; Poll
 * copies the outcomes into the requests and runs their callbacks. The handle and the Book share
 * one Impl, so destroying or replacing a handle must first take its request out of the Book.
 * Without calls to Poll no request becomes done.
 */
#include <emscripten.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/io/MainThread.h"
#include "platform/net/HttpGet.h"

// The browser's fetch: its TLS, trust, redirects and cache rules. The game only asks whether
// an address answers, so the request is made without CORS (an opaque answer counts as an
// answer; its status is not visible and reads 0) and the body is never read.
// clang-format off
EM_JS(void, fivefold_http_fetch, (int p_id, const char* p_url, int p_timeoutMs, int p_maxRedirects), {
    var url = UTF8ToString(p_url);
    var options = {mode : 'no-cors', cache : 'no-store', credentials : 'omit'};
    if (p_maxRedirects <= 0) {
        options.redirect = 'error';
    }
    var timer = null;
    if (typeof AbortController != 'undefined') {
        var controller = new AbortController();
        options.signal = controller.signal;
        // The abort makes the fetch fail with an AbortError, which the catch below reports as
        // "timed out". Without AbortController the timer stays null, and clearing null does
        // nothing.
        timer = setTimeout(
            function() { controller.abort(); }, p_timeoutMs);
    }
    fetch(url, options)
        .then(function(response) {
            clearTimeout(timer);
            // An HTTP error such as 404 still arrives here and not in the catch; it is passed on
            // as failed with a null error text, so that the C++ side words the message from the
            // status.
            _fivefold_http_done(p_id, response.type == 'opaque' || response.status < 400 ? 1 : 0,
                                response.status, 0);
        })
        .catch(function(error) {
            clearTimeout(timer);
            var text = String(error && error.name == 'AbortError' ? 'timed out' : error);
            // lengthBytesUTF8 does not count the closing zero, hence the 1 more.
            var length = lengthBytesUTF8(text) + 1;
            var buffer = _malloc(length);
            stringToUTF8(text, buffer, length);
            _fivefold_http_done(p_id, 0, 0, buffer);
            // Can be freed at once: fivefold_http_done copies the text into a string before it
            // returns.
            _free(buffer);
        });
});
// clang-format on

namespace engine {

// Shared by the handle and the Book's two lists. Of the results, done to error are written only by
// Poll, so they do not change between two calls of it.
struct HttpGet::Impl {
    std::string url;
    HttpGetOptions options;
    bool started = false;
    bool done = false;
    bool succeeded = false;
    long responseCode = 0;
    std::string error;
    std::function<void(bool)> onDone;
};

namespace {

struct Outcome {
    bool succeeded = false;
    long responseCode = 0;
    std::string error;
};

// Requests sent and not yet finished, by the number the page knows them by, and the
// outcomes that the next Poll hands out.
struct Book {
    int nextId = 1;
    std::map<int, std::shared_ptr<HttpGet::Impl>> running;
    std::vector<std::pair<std::shared_ptr<HttpGet::Impl>, Outcome>> finished;
};

// The Book is never destroyed, so a handle that lives until the static objects are torn down can
// still take its request out of it.
Book& B() {
    static auto* book = new Book;
    return *book;
}

// Clearing the callback matters even though both lists are emptied of the request: Poll may be
// going through a list it has already taken out of the Book. The fetch itself runs on, and its
// late answer finds no number in running and is dropped.
void Abandon(HttpGet::Impl& p_impl) {
    p_impl.onDone = nullptr;
    std::erase_if(B().running, [&](const auto& p_running) { return p_running.second.get() == &p_impl; });
    std::erase_if(B().finished, [&](const auto& p_finished) { return p_finished.first.get() == &p_impl; });
}

// Looks for the scheme as a whole entry of a comma-separated list. Only the scheme is lowered, so
// the list must be in lower case and without spaces. "HTTPS" against "http,https" becomes "https",
// differs from the entry at 0 to 4 and matches the one at 5 to 10.
bool SchemeAllowed(const std::string& p_url, const std::string& p_protocols) {
    const std::size_t end = p_url.find("://");
    if (end == std::string::npos || end == 0) {
        return false;
    }
    std::string scheme = p_url.substr(0, end);
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    std::size_t start = 0;
    while (start <= p_protocols.size()) {
        // The last entry has no comma after it and ends with the list; start then becomes size +
        // 1, which ends the loop.
        const std::size_t comma = std::min(p_protocols.find(',', start), p_protocols.size());
        if (p_protocols.compare(start, comma - start, scheme) == 0) {
            return true;
        }
        start = comma + 1;
    }
    return false;
}

} // namespace
} // namespace engine

extern "C" EMSCRIPTEN_KEEPALIVE void fivefold_http_done(int p_id, int p_ok, int p_status,
                                                        const char* p_error) {
    using engine::B;
    const auto found = B().running.find(p_id);
    if (found == B().running.end()) {
        return; // abandoned
    }
    engine::Outcome outcome;
    outcome.succeeded = p_ok != 0;
    outcome.responseCode = p_status;
    if (!outcome.succeeded) {
        outcome.error = p_error != nullptr ? "HttpGet: " + std::string(p_error)
                                           : "HttpGet: answered with status " + std::to_string(p_status);
    }
    // The request stays in running until Poll records the outcome, so RunningCount still includes
    // it.
    B().finished.emplace_back(found->second, std::move(outcome));
    engine::MainThread::Wake(); // the loop may sleep; Poll runs in the next frame
}

namespace engine {

HttpGet::HttpGet(std::string p_url, HttpGetOptions p_options) : _impl(std::make_shared<Impl>()) {
    _impl->url = std::move(p_url);
    _impl->options = std::move(p_options);
}

HttpGet::~HttpGet() {
    if (_impl) {
        Abandon(*_impl);
    }
}

// Leaves the other handle without an Impl, which is why the members test _impl before they use it.
HttpGet::HttpGet(HttpGet&&) noexcept = default;

HttpGet& HttpGet::operator=(HttpGet&& p_other) noexcept {
    // Without this test a move onto itself would abandon its own request.
    if (this != &p_other) {
        if (_impl) {
            Abandon(*_impl);
        }
        _impl = std::move(p_other._impl);
    }
    return *this;
}

void HttpGet::Send(std::function<void(bool)> p_onDone) {
    // A handle sends once; a second call is ignored together with its callback.
    if (!_impl || _impl->started) {
        return;
    }
    _impl->started = true;
    _impl->onDone = std::move(p_onDone);
    const int id = B().nextId++;
    // Entered before the fetch starts, since an answer whose number is not found here counts as
    // abandoned.
    B().running.emplace(id, _impl);
    if (!SchemeAllowed(_impl->url, _impl->options.protocols)) {
        // A refused scheme takes the same way as an answer: the callback runs from Poll, never
        // from inside Send.
        B().finished.emplace_back(
            _impl, Outcome{false, 0, "HttpGet: the address's scheme is not allowed: " + _impl->url});
        return;
    }
    fivefold_http_fetch(id, _impl->url.c_str(), static_cast<int>(_impl->options.timeout.count()),
                        static_cast<int>(_impl->options.maxRedirects));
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
    if (B().finished.empty()) {
        return;
    }
    std::vector<std::pair<std::shared_ptr<Impl>, Outcome>> finished;
    // Taking the list out lets a callback call Send, which may add to the Book's list, without
    // disturbing the loops below. What is added waits for the next Poll.
    finished.swap(B().finished);
    // Every outcome is recorded first: a callback may start or drop other requests.
    for (auto& [impl, outcome] : finished) {
        impl->done = true;
        impl->succeeded = outcome.succeeded;
        impl->responseCode = outcome.responseCode;
        impl->error = std::move(outcome.error);
        const Impl* done = impl.get();
        // The outcome does not carry the request's number, so the entry is found by its Impl.
        std::erase_if(B().running, [done](const auto& p_running) { return p_running.second.get() == done; });
    }
    for (auto& entry : finished) {
        const std::shared_ptr<Impl>& impl = entry.first;
        // The callback is moved out before it runs, so it is called once at most, and it may
        // destroy its own handle: Abandon then clears an empty function and not the one running.
        // The list's shared pointer keeps the Impl alive meanwhile.
        if (auto onDone = std::exchange(impl->onDone, nullptr)) {
            onDone(impl->succeeded);
        }
    }
}

// Counts the requests whose outcome Poll has yet to record, with those already answered or refused
// for their scheme.
std::size_t HttpGet::RunningCount() {
    return B().running.size();
}

} // namespace engine
