#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace engine {

struct HttpGetOptions {
    // Time for the whole request, redirects included.
    std::chrono::milliseconds timeout{15000};
    // Redirects followed at most; each must lead to an https address.
    long maxRedirects = 3;
    // Schemes allowed for the address itself (comma-separated, e.g. "https" or "http,https").
    std::string protocols = "https";
    // Extra trust anchors (PEM) besides the system store; empty: system only.
    std::string caFile;
};

// One HTTP GET over Boost.Beast and OpenSSL, on a network thread of its own started with the
// first request. Nothing blocks: Send() returns at once and Poll(), which the engine calls
// once per frame, hands each finished request its outcome and runs its callback. The body
// is discarded. Main thread only.
class HttpGet {
public:
    explicit HttpGet(std::string p_url, HttpGetOptions p_options = {});
    // A running request is abandoned; its callback never runs.
    ~HttpGet();
    HttpGet(HttpGet&&) noexcept;
    HttpGet& operator=(HttpGet&&) noexcept;

    // Starts the request once; p_onDone(succeeded) runs from a later Poll().
    void Send(std::function<void(bool)> p_onDone = {});

    bool IsDone() const;
    // Reached and answered with a status below 400 (after redirects).
    bool Succeeded() const;
    // The last status received; 0 when no answer came.
    long ResponseCode() const;
    // What went wrong, for a log line; empty on success.
    const std::string& Error() const;

    static void Poll();
    static std::size_t RunningCount();

    struct Impl;

private:
    std::shared_ptr<Impl> _impl;
};

} // namespace engine
