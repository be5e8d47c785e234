/*
 * Runs HttpGet against servers on the loopback address and checks the result, status code, error
 * text and number of callbacks. TestServer answers over TLS, while CannedHttpServer sends prepared
 * plain HTTP from its own thread. Requests advance when the test calls HttpGet::Poll, so the
 * helpers send a request and then poll until it is done or a deadline passes. Further tests cover
 * requests running side by side, requests destroyed before they finish, and trust taken from the
 * system's certificate folder.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/pem.h>
#include <openssl/x509.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <map>

#include "platform/net/HttpGet.h"
#include "support/ServerHarness.h"

using namespace fivefold_test;
using engine::HttpGet;

namespace {

// A plain-HTTP server on 127.0.0.1 with canned answers by path; "/silent" never answers.
class CannedHttpServer {
public:
    // The port is left at 0 so the system picks a free one, and getsockname reads back which. The
    // thread starts last, when the socket is already listening.
    CannedHttpServer() {
        _listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(_listener, 16) != 0) {
            throw std::runtime_error("CannedHttpServer: cannot listen");
        }
        socklen_t length = sizeof address;
        ::getsockname(_listener, reinterpret_cast<sockaddr*>(&address), &length);
        _port = ntohs(address.sin_port);
        _thread = std::thread([this] { Serve(); });
    }
    // Shutting the listener down wakes a blocked accept, which then fails and lets Serve return.
    ~CannedHttpServer() {
        _stop = true;
        ::shutdown(_listener, SHUT_RDWR);
        ::close(_listener);
        // Serve adds to _silent, so the thread must have ended before the list is walked.
        _thread.join();
        for (const int fd : _silent) {
            ::close(fd);
        }
    }

    // The server thread reads this map without a lock, so answers are set before the first request
    // is sent.
    void Answer(const std::string& p_path, const std::string& p_response) { _answers[p_path] = p_response; }
    std::string Url(const std::string& p_path) const {
        return "http://127.0.0.1:" + std::to_string(_port) + p_path;
    }

private:
    // Handles one connection at a time, and ends when accept fails after the listener is shut
    // down.
    void Serve() {
        while (!_stop) {
            const int fd = ::accept(_listener, nullptr, nullptr);
            if (fd < 0) {
                return;
            }
            std::string request;
            char chunk[1024];
            // A request may arrive in pieces, so reading goes on to the blank line that ends the
            // headers, or until the client closes.
            while (request.find("\r\n\r\n") == std::string::npos) {
                const ssize_t got = ::recv(fd, chunk, sizeof chunk, 0);
                if (got <= 0) {
                    break;
                }
                request.append(chunk, static_cast<std::size_t>(got));
            }
            // In "GET /ok HTTP/1.1" the first space is at 3, so the path starts at 4 and runs to
            // the space at 7. With no space at all, npos + 1 wraps to 0; an empty request then
            // gives an empty path and the 404.
            const std::size_t start = request.find(' ') + 1;
            const std::string path = request.substr(start, request.find(' ', start) - start);
            if (path == "/silent") {
                // The socket stays open so the client keeps waiting; the destructor closes it.
                _silent.push_back(fd);
                continue;
            }
            const auto found = _answers.find(path);
            const std::string response =
                found != _answers.end()
                    ? found->second
                    : "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
            ::send(fd, response.data(), response.size(), MSG_NOSIGNAL);
            ::shutdown(fd, SHUT_WR);
            // Reads until the client closes too. Closing with unread input could reset the
            // connection and lose the response on its way.
            while (::recv(fd, chunk, sizeof chunk, 0) > 0) {
            }
            ::close(fd);
        }
    }

    int _listener = -1;
    std::uint16_t _port = 0;
    std::atomic<bool> _stop{false};
    std::map<std::string, std::string> _answers;
    std::vector<int> _silent;
    std::thread _thread;
};

std::string Redirect(const std::string& p_location) {
    return "HTTP/1.1 302 Found\r\nLocation: " + p_location +
           "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
}

// Polls about once a millisecond for at most 20 seconds, and returns false if a request is still
// unfinished. The steady clock keeps the deadline independent of changes to the system time.
bool PollUntilDone(const std::vector<const HttpGet*>& p_requests) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < end) {
        HttpGet::Poll();
        bool all = true;
        for (const auto* request : p_requests) {
            all = all && request->IsDone();
        }
        if (all) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// A code of 0 means that no HTTP response arrived. The callbacks are counted so that a missing or
// repeated call shows up.
struct Outcome {
    bool succeeded = false;
    long code = 0;
    std::string error;
    int callbacks = 0;
};

Outcome Get(const std::string& p_url, engine::HttpGetOptions p_options) {
    HttpGet request(p_url, std::move(p_options));
    Outcome outcome;
    request.Send([&](bool p_succeeded) {
        ++outcome.callbacks;
        outcome.succeeded = p_succeeded;
    });
    // Send must not finish a request by itself, not even for a malformed URL; the result arrives
    // through Poll.
    EXPECT_FALSE(request.IsDone());
    EXPECT_TRUE(PollUntilDone({&request})) << p_url;
    EXPECT_EQ(outcome.succeeded, request.Succeeded());
    outcome.code = request.ResponseCode();
    outcome.error = request.Error();
    return outcome;
}

} // namespace

TEST(HttpGet, OutcomesOverLoopback) {
    TestServer tls;
    CannedHttpServer plain;
    const std::string https = "https://127.0.0.1:" + std::to_string(tls.Port());
    plain.Answer("/ok", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok");
    plain.Answer("/teapot", "HTTP/1.1 418 I'm a teapot\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    plain.Answer("/to-https", Redirect(https + "/"));
    plain.Answer("/to-https-missing", Redirect(https + "/missing"));
    plain.Answer("/to-http", Redirect(plain.Url("/ok")));

    // Trusts the test server's certificate and leaves the protocols at their default, which the
    // cases below show to refuse plain HTTP.
    engine::HttpGetOptions trusting;
    trusting.caFile = tls.CaFile().string();
    // Bounds the case where the server never answers, well inside the 20 seconds of PollUntilDone.
    trusting.timeout = std::chrono::seconds(2);
    engine::HttpGetOptions plainToo = trusting;
    plainToo.protocols = "http,https";
    engine::HttpGetOptions noRedirects = plainToo;
    noRedirects.maxRedirects = 0;
    // Names no CA file, so the test server's certificate has no anchor and the connection fails.
    engine::HttpGetOptions systemTrust;
    systemTrust.timeout = std::chrono::seconds(2);

    // Success needs a 200 at the end of the redirects: 404 and 418 fail but keep their code. A
    // redirect to plain HTTP is refused even where http is an allowed protocol, and then the code
    // stays at the 302 already received.
    const struct {
        const char* name;
        std::string url;
        engine::HttpGetOptions options;
        bool succeeds;
        long code;
    } cases[] = {
        {"https 200", https + "/", trusting, true, 200},
        {"https 404", https + "/missing", trusting, false, 404},
        {"untrusted certificate", https + "/", systemTrust, false, 0},
        {"plain http refused by default", plain.Url("/ok"), trusting, false, 0},
        {"plain http allowed", plain.Url("/ok"), plainToo, true, 200},
        {"status 418", plain.Url("/teapot"), plainToo, false, 418},
        {"redirect to https followed", plain.Url("/to-https"), plainToo, true, 200},
        {"redirect to an https error", plain.Url("/to-https-missing"), plainToo, false, 404},
        {"redirect to http refused", plain.Url("/to-http"), plainToo, false, 302},
        {"too many redirects", plain.Url("/to-https"), noRedirects, false, 302},
        {"server never answers", plain.Url("/silent"), plainToo, false, 0},
        {"connection refused", "https://127.0.0.1:1/", trusting, false, 0},
        {"not a URL", "::::", trusting, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome outcome = Get(c.url, c.options);
        EXPECT_EQ(outcome.callbacks, 1);
        EXPECT_EQ(outcome.succeeded, c.succeeds) << outcome.error;
        EXPECT_EQ(outcome.code, c.code) << outcome.error;
        // The error text must be empty exactly when the request succeeded.
        EXPECT_EQ(outcome.error.empty(), c.succeeds) << outcome.error;
    }
    EXPECT_EQ(HttpGet::RunningCount(), 0u);
}

TEST(HttpGet, TwoChecksTogetherEachCallTheirOwnCallback) {
    TestServer tls;
    engine::HttpGetOptions options;
    options.caFile = tls.CaFile().string();
    HttpGet good("https://127.0.0.1:" + std::to_string(tls.Port()) + "/", options);
    HttpGet bad("https://127.0.0.1:" + std::to_string(tls.Port()) + "/nothing", options);
    std::vector<std::string> calls;
    good.Send([&](bool p_ok) { calls.push_back(p_ok ? "good ok" : "good failed"); });
    bad.Send([&](bool p_ok) { calls.push_back(p_ok ? "bad ok" : "bad failed"); });
    // A second Send does not start the request again.
    bad.Send([&](bool) { calls.push_back("second send"); });
    ASSERT_TRUE(PollUntilDone({&good, &bad}));
    // Either request may finish first, so the calls are sorted before comparing.
    std::sort(calls.begin(), calls.end());
    EXPECT_EQ(calls, (std::vector<std::string>{"bad failed", "good ok"}));
}

TEST(HttpGet, DroppedRequestNeverCallsBack) {
    CannedHttpServer plain;
    engine::HttpGetOptions options;
    options.protocols = "http";
    bool called = false;
    {
        HttpGet request(plain.Url("/silent"), options);
        request.Send([&](bool) { called = true; });
        HttpGet::Poll();
        // Confirms that the request was really under way when the scope drops it.
        EXPECT_EQ(HttpGet::RunningCount(), 1u);
    }
    EXPECT_EQ(HttpGet::RunningCount(), 0u);
    HttpGet::Poll();
    EXPECT_FALSE(called);

    // A callback may drop another finished request without harm.
    auto first = std::make_unique<HttpGet>("https://127.0.0.1:1/");
    auto second = std::make_unique<HttpGet>("https://127.0.0.1:1/");
    int calls = 0;
    first->Send([&](bool) {
        ++calls;
        second.reset();
    });
    second->Send([&](bool) {
        ++calls;
        first.reset();
    });
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // PollUntilDone would keep a pointer to the request that gets destroyed, so this loop watches
    // the counter instead.
    while (calls == 0 && std::chrono::steady_clock::now() < end) {
        HttpGet::Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(calls, 1);
}

// The system's anchors come from its certificate folder, found by subject hash.
TEST(HttpGet, SystemTrustComesFromTheHashedCertificateFolder) {
    TestServer tls;
    std::FILE* pem = std::fopen(tls.CaFile().c_str(), "r");
    ASSERT_NE(pem, nullptr);
    X509* ca = PEM_read_X509(pem, nullptr, nullptr, nullptr);
    std::fclose(pem);
    ASSERT_NE(ca, nullptr);
    char name[16];
    // OpenSSL looks a certificate up by its subject hash as eight hex digits and a number: a hash
    // of 0x1a2b gives "00001a2b.0".
    std::snprintf(name, sizeof name, "%08lx.0", X509_subject_name_hash(ca));
    X509_free(ca);
    const std::filesystem::path folder = tls.CaFile().parent_path() / "system-certs";
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(tls.CaFile(), folder / name);
    // Has to be set before the request is made. It is removed again before the checks, so later
    // tests do not see it.
    setenv("SSL_CERT_DIR", folder.c_str(), 1);

    engine::HttpGetOptions systemOnly;
    systemOnly.timeout = std::chrono::seconds(2);
    const Outcome outcome = Get("https://127.0.0.1:" + std::to_string(tls.Port()) + "/", systemOnly);
    unsetenv("SSL_CERT_DIR");
    EXPECT_TRUE(outcome.succeeded) << outcome.error;
    EXPECT_EQ(outcome.code, 200);
}
