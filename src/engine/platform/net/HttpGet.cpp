// HTTP GET over Boost.Beast and OpenSSL, the stack the WebSocket client already links.
#include "platform/net/HttpGet.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <openssl/crypto.h>
#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>
#include <spdlog/spdlog.h>

#include <atomic>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "platform/net/TlsClientContext.h"
#include "platform/net/UrlAuthority.h"

namespace engine {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = boost::beast::http;
namespace ssl = boost::asio::ssl;
using tcp = boost::asio::ip::tcp;

// Bodies are read and thrown away; a longer one ends the request as a failure.
constexpr std::uint64_t BODY_LIMIT = 1024 * 1024;

// The parts of an address a Session needs: host and port go to the resolver, hostHeader into the
// Host field, and host again into the certificate check.
struct Url {
    std::string scheme; // "http" or "https"
    std::string host;   // bare: no brackets
    std::string port;
    std::string target;
    std::string hostHeader;
};

// Gives nothing for text without "://", for a scheme other than http and https, or when
// ParseUrlAuthority gives nothing. The scheme is lowered here, so "HTTPS" passes and later
// comparisons with "https" can be exact.
std::optional<Url> ParseUrl(const std::string& p_url) {
    Url url;
    const std::size_t schemeEnd = p_url.find("://");
    if (schemeEnd == std::string::npos) {
        return std::nullopt;
    }
    url.scheme = p_url.substr(0, schemeEnd);
    for (char& c : url.scheme) {
        // std::tolower is undefined for negative values, which a plain char may hold, hence the
        // inner cast.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    if (url.scheme != "http" && url.scheme != "https") {
        return std::nullopt;
    }
    const std::optional<UrlAuthority> authority =
        ParseUrlAuthority(p_url.substr(schemeEnd + 3), url.scheme == "https" ? "443" : "80");
    if (!authority) {
        return std::nullopt;
    }
    url.host = authority->host;
    url.port = authority->port;
    url.target = authority->target;
    url.hostHeader = authority->hostHeader;
    return url;
}

// A Location header against the address that answered: absolute, or a path on the same host.
std::string Resolve(const Url& p_base, const std::string& p_location) {
    if (p_location.find("://") != std::string::npos) {
        return p_location;
    }
    const std::string origin = p_base.scheme + "://" + p_base.hostHeader;
    return p_location.rfind('/', 0) == 0 ? origin + p_location : origin + "/" + p_location;
}

// Compares the scheme with each item between commas, exactly and without trimming spaces. For
// "http,https" and "https": the first item ends at 4 and differs, the second starts at 5 and ends
// at 10 (no comma found, so the size is used) and matches. Without a match, start would become 11,
// past the size, and end the loop.
bool Allowed(const std::string& p_protocols, const std::string& p_scheme) {
    std::size_t start = 0;
    while (start <= p_protocols.size()) {
        const std::size_t comma = std::min(p_protocols.find(',', start), p_protocols.size());
        if (p_protocols.compare(start, comma - start, p_scheme) == 0) {
            return true;
        }
        start = comma + 1;
    }
    return false;
}

// Expects the bare host: an IPv6 address still in its brackets would not parse and would pass for
// a name.
bool IsIpAddress(const std::string& p_host) {
    boost::system::error_code ec;
    asio::ip::make_address(p_host, ec);
    return !ec;
}

// What the network thread hands over. Poll copies it into the Impl on the main thread, so the
// getters of HttpGet need no lock.
struct Outcome {
    bool succeeded = false;
    long responseCode = 0;
    std::string error;
};

// The thread that runs every request's asynchronous steps, started with the first request.
class Client {
public:
    static Client& Instance() {
        // NOTE: never destroyed; a request abandoned during the exit sequence may still
        // post to it. Its thread is stopped and joined at exit, before OpenSSL cleans up
        // (OpenSSL starts first, so its clean-up runs after the stopper's).
        static auto* client = new Client;
        static const Stopper stopper{*client};
        return *client;
    }

    asio::io_context& Context() { return _context; }

    // TLS client contexts by CA file: the system trust store is read once, on this thread.
    std::shared_ptr<ssl::context> TlsContext(const std::string& p_caFile, std::string& p_error) {
        if (const auto found = _tls.find(p_caFile); found != _tls.end()) {
            return found->second;
        }
        // A failure is not kept in the map, so the next https request with the same CA file tries
        // again.
        auto context = NewTlsClientContext(p_caFile, p_error);
        if (context == nullptr) {
            return nullptr;
        }
        _tls[p_caFile] = context;
        return context;
    }

private:
    // Stopping the context makes run() return without waiting for unfinished requests; the join
    // then ensures that no handler is still running when the exit sequence goes on.
    struct Stopper {
        Client& client;
        ~Stopper() {
            client._guard.reset();
            client._context.stop();
            if (client._thread.joinable()) {
                client._thread.join();
            }
        }
    };

    // OpenSSL's base and exit handler first (its clean-up then comes after this thread ends);
    // the rest of it loads with the first TLS context.
    Client()
        : _opensslReady(OPENSSL_init_crypto(OPENSSL_INIT_ATFORK, nullptr) == 1),
          _guard(asio::make_work_guard(_context)), _thread([this] { Run(); }) {}

    // A handler that throws is logged and the loop goes on (Asio allows run() again).
    void Run() {
        for (;;) {
            try {
                _context.run();
                break;
            } catch (const std::exception& e) {
                spdlog::error("HttpGet::Client::Run(): a network handler failed: {}", e.what());
            } catch (...) {
                spdlog::error("HttpGet::Client::Run(): a network handler failed with an unknown exception");
            }
        }
        // Frees the state OpenSSL keeps for this thread, which has to happen on the thread itself.
        OPENSSL_thread_stop();
    }

    // Members are initialised in the order they are declared, so this one stays first: its
    // initialiser sets OpenSSL up before the thread exists.
    bool _opensslReady;

    // The 1 tells Asio to expect a single thread in run().
    asio::io_context _context{1};
    // Keeps run() from returning while no request is under way; without it the thread would end
    // after the first idle moment.
    asio::executor_work_guard<asio::io_context::executor_type> _guard;
    std::map<std::string, std::shared_ptr<ssl::context>> _tls; // network thread only
    // Must stay last: the thread enters Run() during construction and uses the members above,
    // which have to exist by then.
    std::thread _thread;
};

} // namespace

// Shared by the HttpGet, the Book and the Session, so it outlives whichever lets go first. Its
// plain fields are read and written on the main thread only; the Session gets copies of the url
// and options, and carries the pointer just to hand it back.
struct HttpGet::Impl {
    std::string url;
    HttpGetOptions options;
    bool started = false;
    bool done = false;
    bool succeeded = false;
    long responseCode = 0;
    std::string error;
    std::function<void(bool)> onDone;
    // Set on the main thread when nobody waits for the answer any more.
    std::shared_ptr<std::atomic<bool>> abandoned = std::make_shared<std::atomic<bool>>(false);
};

namespace {

// Requests sent and not yet finished, and outcomes waiting for the main thread's Poll.
struct Book {
    std::mutex mutex;
    std::vector<std::pair<std::shared_ptr<HttpGet::Impl>, Outcome>> finished; // under mutex
    std::vector<std::shared_ptr<HttpGet::Impl>> running;                      // main thread
};

// Never destroyed, because the network thread may still finish a request while the program's
// statics are being torn down.
Book& B() {
    static auto* book = new Book;
    return *book;
}

// Runs on the network thread, so it leaves the Impl's fields alone and only queues the outcome for
// Poll.
void Finish(const std::shared_ptr<HttpGet::Impl>& p_impl, Outcome p_outcome) {
    std::lock_guard lock(B().mutex);
    B().finished.emplace_back(p_impl, std::move(p_outcome));
}

// One request on the network thread, redirects included: a new address restarts the steps.
class Session : public std::enable_shared_from_this<Session> {
public:
    // The deadline is fixed once, here, and not per address: with a timeout of 15 s, a first
    // answer that takes 9 s leaves 6 s for the redirects after it.
    Session(std::shared_ptr<HttpGet::Impl> p_impl, std::string p_url, HttpGetOptions p_options,
            std::shared_ptr<std::atomic<bool>> p_abandoned)
        : _impl(std::move(p_impl)), _options(std::move(p_options)), _abandoned(std::move(p_abandoned)),
          _strand(asio::make_strand(Client::Instance().Context())), _resolver(_strand),
          _deadline(std::chrono::steady_clock::now() + _options.timeout), _firstUrl(std::move(p_url)) {}

    // Moves the work from the main thread to the strand. Each handler holds a shared_ptr to the
    // session, which is what keeps it alive between steps; it goes away with its last handler.
    void Start() {
        asio::post(_strand, [self = shared_from_this()] { self->Begin(self->_firstUrl, true); });
    }

private:
    // Starts one hop: the request's own address is checked against the caller's protocols, a
    // redirect's against https alone. Abandonment is looked at only here, so a hop already under
    // way runs to its end and Poll drops the outcome.
    void Begin(const std::string& p_url, bool p_first) {
        if (_abandoned->load()) {
            return Fail("abandoned");
        }
        const std::optional<Url> url = ParseUrl(p_url);
        if (!url) {
            return Fail("not an http or https address: " + p_url);
        }
        if (!Allowed(p_first ? _options.protocols : std::string("https"), url->scheme)) {
            return Fail(url->scheme + " is not allowed for " + p_url);
        }
        _url = *url;
        // A stream serves one connection, so each hop builds a new one. Exactly one of the two is
        // set afterwards, and the later steps choose by testing _tls.
        _plain.reset();
        _tls.reset();
        if (_url.scheme == "https") {
            std::string error;
            _context = Client::Instance().TlsContext(_options.caFile, error);
            if (!_context) {
                return Fail(error);
            }
            _tls.emplace(_strand, *_context);
        } else {
            _plain.emplace(_strand);
        }
        // The stream applies this time limit to its own connect, read and write steps, including
        // those made through the TLS layer.
        Lowest().expires_at(_deadline);
        _resolver.async_resolve(_url.host, _url.port,
                                [self = shared_from_this()](const boost::system::error_code& p_ec,
                                                            const tcp::resolver::results_type& p_results) {
                                    self->OnResolve(p_ec, p_results);
                                });
    }

    beast::tcp_stream& Lowest() { return _tls ? beast::get_lowest_layer(*_tls) : *_plain; }

    void OnResolve(const boost::system::error_code& p_ec, const tcp::resolver::results_type& p_results) {
        if (p_ec) {
            return Fail("cannot resolve " + _url.host + ": " + p_ec.message());
        }
        // The stream's time limit does not cover the resolver, so a slow lookup is caught here
        // before a connection is tried.
        if (TimedOut()) {
            return Fail("timed out");
        }
        Lowest().async_connect(
            p_results, [self = shared_from_this()](const boost::system::error_code& p_connectEc,
                                                   const tcp::endpoint&) { self->OnConnect(p_connectEc); });
    }

    void OnConnect(const boost::system::error_code& p_ec) {
        if (p_ec) {
            return Fail("cannot connect to " + _url.host + ":" + _url.port + ": " + p_ec.message());
        }
        if (!_tls) {
            return Write();
        }
        SSL* native = _tls->native_handle();
        // Server name indication carries a host name only, never an address literal.
        if (!IsIpAddress(_url.host) && SSL_set_tlsext_host_name(native, _url.host.c_str()) != 1) {
            return Fail("cannot set the TLS server name");
        }
        _tls->set_verify_mode(ssl::verify_peer);
        // The host check also runs for the certificates above the server's own, where it passes on
        // OpenSSL's verdict. When the chain is good but the name differs, OpenSSL has no error
        // recorded, so one is set for OnTlsHandshake to report. The host is captured by value and
        // does not depend on _url.
        _tls->set_verify_callback([host = _url.host](bool p_preverified, ssl::verify_context& p_ctx) {
            const bool ok = ssl::host_name_verification(host)(p_preverified, p_ctx);
            if (p_preverified && !ok) {
                X509_STORE_CTX_set_error(p_ctx.native_handle(), X509_V_ERR_HOSTNAME_MISMATCH);
            }
            return ok;
        });
        _tls->async_handshake(ssl::stream_base::client,
                              [self = shared_from_this()](const boost::system::error_code& p_tlsEc) {
                                  self->OnTlsHandshake(p_tlsEc);
                              });
    }

    void OnTlsHandshake(const boost::system::error_code& p_ec) {
        if (p_ec) {
            std::string text = "TLS handshake with " + _url.host + " failed: " + p_ec.message();
            // The handshake's error code says only that verification failed; the verify result
            // adds the reason, such as an expired certificate.
            const long verify = SSL_get_verify_result(_tls->native_handle());
            if (verify != X509_V_OK) {
                text += " (" + std::string(X509_verify_cert_error_string(verify)) + ")";
            }
            return Fail(text);
        }
        Write();
    }

    void Write() {
        // The request is a member because async_write refers to it until the write completes; a
        // local would be gone by then. 11 means HTTP/1.1.
        _request = {http::verb::get, _url.target, 11};
        _request.set(http::field::host, _url.hostHeader);
        _request.set(http::field::user_agent, "fivefold");
        _request.set(http::field::connection, "close");
        auto done = [self = shared_from_this()](const boost::system::error_code& p_ec, std::size_t) {
            self->OnWrite(p_ec);
        };
        if (_tls) {
            http::async_write(*_tls, _request, std::move(done));
        } else {
            http::async_write(*_plain, _request, std::move(done));
        }
    }

    void OnWrite(const boost::system::error_code& p_ec) {
        if (p_ec) {
            return Fail("cannot send the request: " + p_ec.message());
        }
        _buffer.clear();
        // A parser handles a single message, so each hop needs a new one, and the buffer is
        // emptied of whatever the last connection left.
        _parser.emplace();
        _parser->body_limit(BODY_LIMIT);
        auto done = [self = shared_from_this()](const boost::system::error_code& p_readEc, std::size_t) {
            self->OnRead(p_readEc);
        };
        if (_tls) {
            http::async_read(*_tls, _buffer, *_parser, std::move(done));
        } else {
            http::async_read(*_plain, _buffer, *_parser, std::move(done));
        }
    }

    void OnRead(const boost::system::error_code& p_ec) {
        if (p_ec) {
            return Fail(p_ec == beast::error::timeout ? std::string("timed out")
                                                      : "cannot read the answer: " + p_ec.message());
        }
        const auto& response = _parser->get();
        _code = static_cast<long>(response.result_int());
        // A 3xx answer without a Location is not followed and, being below 400, ends as a success.
        const bool redirect =
            _code >= 300 && _code < 400 && response.find(http::field::location) != response.end();
        // The connection is given up, not shut down: nothing more is read from it.
        boost::system::error_code ignored;
        Lowest().socket().close(ignored);
        if (redirect) {
            // With maxRedirects at 3, the redirects met at counts 0, 1 and 2 are followed and the
            // fourth fails. With 0, the first one fails.
            if (_redirects >= _options.maxRedirects) {
                return Fail("too many redirects");
            }
            ++_redirects;
            const std::string next = Resolve(_url, std::string(response[http::field::location]));
            // An address that cannot be parsed yields an empty scheme, which does not match
            // "https" and is refused as well.
            if (!Allowed("https", ParseUrl(next) ? ParseUrl(next)->scheme : std::string())) {
                return Fail("redirect to a non-https address: " + next);
            }
            return Begin(next, false);
        }
        Outcome outcome;
        outcome.responseCode = _code;
        if (_code >= 400) {
            outcome.error = "HTTP status " + std::to_string(_code);
        } else {
            outcome.succeeded = true;
        }
        Finish(_impl, std::move(outcome));
    }

    bool TimedOut() const { return std::chrono::steady_clock::now() >= _deadline; }

    // _code keeps the last status received, so a failure after a redirect reports that redirect's
    // status, and one before any answer reports 0. The error text is never left empty.
    void Fail(const std::string& p_error) {
        Outcome outcome;
        outcome.responseCode = _code;
        outcome.error = p_error.empty() ? std::string("failed") : p_error;
        Finish(_impl, std::move(outcome));
    }

    std::shared_ptr<HttpGet::Impl> _impl;
    HttpGetOptions _options;
    std::shared_ptr<std::atomic<bool>> _abandoned;
    asio::strand<asio::io_context::executor_type> _strand;
    tcp::resolver _resolver;
    std::chrono::steady_clock::time_point _deadline;
    std::string _firstUrl;
    Url _url;
    std::shared_ptr<ssl::context> _context;
    std::optional<beast::tcp_stream> _plain;
    std::optional<beast::ssl_stream<beast::tcp_stream>> _tls;
    http::request<http::empty_body> _request;
    beast::flat_buffer _buffer;
    std::optional<http::response_parser<http::string_body>> _parser;
    long _code = 0;
    long _redirects = 0;
};

// Clears the callback here on the main thread, so what it captured is not released later by the
// network thread, which may hold the last reference to the Impl. The flag makes Poll skip an
// outcome that is already queued.
void Abandon(HttpGet::Impl& p_impl) {
    p_impl.onDone = nullptr;
    p_impl.abandoned->store(true);
    std::erase_if(B().running, [&](const auto& p_running) { return p_running.get() == &p_impl; });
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

// The source is left without an Impl: its destructor abandons nothing, Send does nothing and the
// getters answer false, 0 or an empty text.
HttpGet::HttpGet(HttpGet&&) noexcept = default;

// The request held so far must be abandoned explicitly; merely replacing the pointer would leave
// it in the running list with its callback still due.
HttpGet& HttpGet::operator=(HttpGet&& p_other) noexcept {
    if (this != &p_other) {
        if (_impl) {
            Abandon(*_impl);
        }
        _impl = std::move(p_other._impl);
    }
    return *this;
}

// A second call is ignored along with its callback, and a finished request cannot be sent again.
void HttpGet::Send(std::function<void(bool)> p_onDone) {
    if (!_impl || _impl->started) {
        return;
    }
    _impl->started = true;
    _impl->onDone = std::move(p_onDone);
    // Listed before the session starts, since Poll does nothing while this list is empty.
    B().running.push_back(_impl);
    std::make_shared<Session>(_impl, _impl->url, _impl->options, _impl->abandoned)->Start();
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
    if (B().running.empty()) {
        return;
    }
    std::vector<std::pair<std::shared_ptr<Impl>, Outcome>> finished;
    {
        // The lock covers just the swap, so the network thread hardly waits and callbacks run
        // without the mutex held.
        std::lock_guard lock(B().mutex);
        finished.swap(B().finished);
    }
    // Every outcome is recorded first: a callback may start or drop other requests.
    std::vector<std::shared_ptr<Impl>> toCall;
    for (auto& [impl, outcome] : finished) {
        if (impl->abandoned->load()) {
            continue;
        }
        impl->done = true;
        impl->succeeded = outcome.succeeded;
        impl->responseCode = outcome.responseCode;
        impl->error = std::move(outcome.error);
        std::erase(B().running, impl);
        toCall.push_back(impl);
    }
    for (auto& impl : toCall) {
        // A request dropped by an earlier callback has no callback any more.
        if (auto onDone = std::exchange(impl->onDone, nullptr)) {
            onDone(impl->succeeded);
        }
    }
}

// Counts requests sent whose outcome Poll has not recorded yet. Abandoned ones leave the count at
// once, even if their session is still working, and a callback no longer finds its own request in
// it.
std::size_t HttpGet::RunningCount() {
    return B().running.size();
}

} // namespace engine
