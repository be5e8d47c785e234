// The game server's only translation unit with Boost.Beast.
#include "DevServer.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <openssl/ssl.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <unordered_map>

#include "DevCertificate.h"
#include "Protocol.h"
#include "Store.h"
#include "StorePool.h"
#include "WebFiles.h"

namespace devserver {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = boost::beast::http;
namespace ssl = boost::asio::ssl;
namespace websocket = boost::beast::websocket;
using tcp = boost::asio::ip::tcp;
using Clock = std::chrono::steady_clock;

// A request whose store work outlives its time-out is answered by the session's own timer.
constexpr auto TIMER_SLACK = std::chrono::milliseconds(100);
// Deadline for the store ping behind /health; past it the check counts as failed instead of
// waiting for a slow store.
constexpr auto HEALTH_TIME_OUT = std::chrono::milliseconds(1000);
// Upper bound on the time between two prunes; ArmPrune picks a shorter interval when answers are
// kept for less than about four hours.
constexpr auto PRUNE_EVERY = std::chrono::hours(1);

// RFC 6455: the key is 16 random bytes in base64, so 24 characters ending in "==", and the
// last character before them carries 2 bits only.
bool ValidWebSocketKey(beast::string_view p_key) {
    static constexpr beast::string_view ALPHABET =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    if (p_key.size() != 24 || p_key.substr(22) != "==") {
        return false;
    }
    // The first 22 characters have to come from the base64 alphabet; the two after them were
    // matched as "==" above.
    for (std::size_t i = 0; i < 22; ++i) {
        if (ALPHABET.find(p_key[i]) == beast::string_view::npos) {
            return false;
        }
    }
    // 22 characters carry 132 bits but 16 bytes fill 128, so the low four bits of the last one are
    // zero. That leaves the values 0, 16, 32 and 48, which base64 writes as A, Q, g and w.
    return beast::string_view("AQgw").find(p_key[21]) != beast::string_view::npos;
}

// Wall-clock seconds, unlike Clock, whose starting point is arbitrary: the result is the base of
// the cut-off that ArmPrune hands to the store.
std::int64_t UnixNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Searching backwards from position 0 can match at index 0 alone, so a long text is not scanned.
bool StartsWith(const std::string& p_text, const char* p_prefix) {
    return p_text.rfind(p_prefix, 0) == 0;
}

// Copies no characters: the result is valid just as long as the text behind p_text, here usually a
// field of the request being handled.
std::string_view View(beast::string_view p_text) {
    return {p_text.data(), p_text.size()};
}

// What a page served here reads to find its game server: this very origin.
constexpr const char* SERVER_JSON = R"({"server":"fivefold-devserver","webSocket":"same-origin"})"
                                    "\n";

} // namespace

// Declared ahead because Impl keeps pointers to sessions, while the bodies of Session's methods
// need the complete Impl.
class Session;

// What the sessions, the accept loop and the store callbacks share. Handlers run on several I/O
// threads and store work on the pool, so the counters and flags they touch are atomic and the two
// session maps sit behind sessionsMutex. The declaration order matters too: storeTimes comes
// before the pool that is given it, and the context before the acceptor and timers built on it, so
// that destruction runs the other way round.
struct DevServer::Impl {
    // An empty log function becomes one that does nothing, so the rest of the code can call
    // options.log without testing it.
    explicit Impl(DevServerOptions p_options) : options(std::move(p_options)) {
        if (!options.log) {
            options.log = [](const std::string&) {};
        }
    }

    void Accept();
    Counters Snapshot();
    void LogCounters();
    void ArmCounters();
    void ArmPrune();
    // Takes a new connection in, or refuses it over a limit.
    bool Admit(const std::shared_ptr<Session>& p_session, const std::string& p_address);
    // Called from Session's destructor, also for a session that Admit refused; that one is not in
    // the map and nothing changes.
    void Leave(Session* p_session, const std::string& p_address);
    // A connection has ended its handshakes (or itself); a parked accept loop goes on.
    void HandshakeEnded();

    // Sessions hold references to the faults and limits in here, so this object has to stay in
    // place while a session exists.
    DevServerOptions options;
    // Normalised at the start; the web root made canonical (empty: no files served).
    std::vector<std::string> allowedOrigins;
    std::filesystem::path webRoot;
    CertificateFiles files;
    ssl::context tls{ssl::context::tls_server};
    std::unique_ptr<Protocol> protocol;
    StoreTimes storeTimes;
    std::unique_ptr<StorePool> pool;
    std::unique_ptr<asio::io_context> context;
    // Optional, because these objects need the context, which Start makes late and Stop destroys
    // again.
    std::optional<tcp::acceptor> acceptor;
    std::optional<asio::steady_timer> acceptPause;
    std::optional<asio::steady_timer> countersTimer;
    std::optional<asio::steady_timer> pruneTimer;
    std::vector<std::thread> threads;
    // The port really bound, which differs from options.port when that is 0 and the system picks
    // one.
    std::uint16_t port = 0;
    bool running = false;
    // Server-wide flag behind the 503 of /health. It is separate from a session's own _draining,
    // which is set when OnDrain runs: after LeaveRotation alone, connections are still accepted
    // and served.
    std::atomic<bool> draining{false};
    // Connections between accept and the end of their handshakes; at the limit the accept loop
    // parks (on the acceptor's strand) until one ends.
    std::atomic<std::size_t> handshaking{0};
    std::atomic<bool> acceptParked{false};
    // Zero means no limit. Start sets it before the I/O threads exist, so reading it needs no
    // lock.
    std::size_t handshakeLimit = 0;

    // Guards sessions and perAddress together; sessionsChanged tells a waiting Drain that a
    // session has left.
    std::mutex sessionsMutex;
    std::condition_variable sessionsChanged;
    // Weak pointers, so that the map keeps no session alive: a session lives as long as some
    // pending handler or store task holds it. The raw pointer is the key because the destructor
    // must still find the entry when the weak pointer has expired.
    std::unordered_map<Session*, std::weak_ptr<Session>> sessions;
    std::unordered_map<std::string, std::size_t> perAddress;

    std::atomic<std::int64_t> accepted{0}, refused{0}, handshakesFailed{0}, originsRefused{0},
        registrations{0}, authentications{0}, reloads{0}, alreadyProcessed{0}, errors{0}, serverBusy{0},
        closedForLimits{0}, pruned{0};
};

// One connection: TLS, then either plain HTTP (one request, or the page's files one after
// the other while the browser keeps the connection) or a WebSocket. Every handler runs on the
// connection's strand; store work runs on the pool and comes back through the strand.
class Session : public std::enable_shared_from_this<Session> {
public:
    // The socket arrives with the strand that Accept made for it, and the timers take the same
    // executor, so their handlers do not overlap with those of the stream. The token bucket starts
    // full, which allows a burst straight after connecting.
    Session(DevServer::Impl& p_server, tcp::socket p_socket)
        : _server(p_server), _faults(p_server.options.faults), _limits(p_server.options.limits),
          _ws(std::move(p_socket), p_server.tls), _delayTimer(_ws.get_executor()),
          _rateTimer(_ws.get_executor()), _storeTimer(_ws.get_executor()),
          _tokens(p_server.options.limits.requestBurst), _refilled(Clock::now()) {}

    // Runs once the last handler holding the session is gone. This is the single place where a
    // connection leaves the maps, and it returns the handshake slot if the connection failed
    // before giving it back.
    ~Session() {
        EndHandshake();
        _server.Leave(this, _address);
    }

    // Separate from the constructor because shared_from_this() needs a shared_ptr that already
    // owns the object. Accept has counted this handshake just before, and _handshaking records
    // that the slot has to be returned.
    void Run(std::string p_address) {
        _address = std::move(p_address);
        _handshaking = true;
        beast::get_lowest_layer(_ws).expires_after(_limits.tlsHandshakeTimeout);
        _ws.next_layer().async_handshake(
            ssl::stream_base::server,
            [self = shared_from_this()](const beast::error_code& p_ec) { self->OnTlsHandshake(p_ec); });
    }

    // Called from any thread when the server drains.
    void Drain() {
        // Posted, because session state is touched on the strand and Drain comes from a thread
        // outside it.
        asio::post(_ws.get_executor(), [self = shared_from_this()] { self->OnDrain(); });
    }

private:
    // On a failure no new operation starts, so the last reference goes with this handler and the
    // destructor closes the socket. Failures during a drain are not counted, since the server
    // itself cut those connections.
    void OnTlsHandshake(const beast::error_code& p_ec) {
        if (p_ec && !_draining) {
            ++_server.handshakesFailed;
            return _server.options.log("[DevServer] TLS handshake failed: " + p_ec.message());
        }
        if (_draining) {
            return Drop();
        }
        ReadRequest();
    }

    // The first request of a connection, or the next one on a kept-alive connection of files.
    void ReadRequest() {
        // Bounds the wait for the request as well as its transfer, so on a kept-alive connection
        // it is also how long the browser may stay quiet between two files.
        beast::get_lowest_layer(_ws).expires_after(_limits.webSocketHandshakeTimeout);
        // A parser reads one message, hence a fresh one for each request. Bytes that arrived
        // beyond that message stay in _buffer for the next read.
        _parser.emplace();
        // A header over 8 KiB or a body over 1 KiB ends the read with an error, so a client cannot
        // make the server hold more than that for one request.
        _parser->header_limit(8 * 1024);
        _parser->body_limit(1024);
        http::async_read(_ws.next_layer(), _buffer, *_parser,
                         [self = shared_from_this()](const beast::error_code& p_readEc, std::size_t) {
                             self->OnHttpRequest(p_readEc);
                         });
    }

    void OnHttpRequest(const beast::error_code& p_ec) {
        if (p_ec) {
            // A browser ends a kept-alive connection whenever it likes; only a first request counts.
            _server.handshakesFailed += _draining || _requests > 0 ? 0 : 1;
            return;
        }
        // Incremented after a complete request, so that a later read error counts as a browser
        // hanging up and not as a failed handshake.
        ++_requests;
        auto request = _parser->release();
        _parser.reset();
        // Plain HTTP gives its handshake slot back here. An upgrade keeps it until OnAccept, or
        // until the session is destroyed if the upgrade is refused.
        if (!websocket::is_upgrade(request)) {
            EndHandshake();
        }
        if (websocket::is_upgrade(request)) {
            // The key is checked before async_accept gets the request, so a malformed one is
            // answered with a 400 that names the reason and shows up in the log.
            if (!ValidWebSocketKey(request[http::field::sec_websocket_key])) {
                ++_server.handshakesFailed;
                _server.options.log("[DevServer] refused a WebSocket handshake: invalid Sec-WebSocket-Key");
                return Respond(http::status::bad_request, "invalid Sec-WebSocket-Key\n", request.version());
            }
            // Only browsers send an Origin; a page of another site must not speak for its player.
            if (const auto origin = request.find(http::field::origin);
                origin != request.end() &&
                !OriginAllowed(View(origin->value()), View(request[http::field::host]),
                               _server.allowedOrigins, !_server.webRoot.empty())) {
                ++_server.originsRefused;
                _server.options.log("[DevServer] refused a WebSocket upgrade from origin " +
                                    ForLog(View(origin->value())) +
                                    ": not an allowed origin (--allow-origin)");
                return Respond(http::status::forbidden, "origin not allowed\n", request.version());
            }
            if (_draining) {
                return Respond(http::status::service_unavailable, "draining\n", request.version());
            }
            // The WebSocket layer brings its own timers, set just below. Left running, the TCP
            // stream's timer would cut an open connection once the HTTP time-out passed.
            beast::get_lowest_layer(_ws).expires_never();
            websocket::stream_base::timeout timeouts{};
            timeouts.handshake_timeout = _limits.webSocketHandshakeTimeout;
            // An idle time-out of zero turns both the time-out and the pings off. Otherwise Beast
            // pings a quiet peer halfway: with 60 seconds a ping goes out after 30, and a client
            // that answers it stays connected.
            const bool idle = _limits.idleTimeout.count() > 0;
            timeouts.idle_timeout = idle ? _limits.idleTimeout : websocket::stream_base::none();
            timeouts.keep_alive_pings = idle;
            _ws.set_option(timeouts);
            _ws.read_message_max(_limits.maxMessageBytes);
            _ws.async_accept(request, [self = shared_from_this()](const beast::error_code& p_acceptEc) {
                self->OnAccept(p_acceptEc);
            });
            return;
        }
        // An answer goes out in several TLS records (the header, then pieces of the body);
        // with Nagle's rule the last waits for the browser's delayed ACK, 40 ms a file.
        beast::error_code ignored;
        beast::get_lowest_layer(_ws).socket().set_option(tcp::no_delay(true), ignored);
        // A plain GET: "/" is the internet check, "/health" the load balancer's question.
        if (request.method() == http::verb::get && request.target() == "/health") {
            // Tested before the web root, so a file named health in the browser build cannot hide
            // the load balancer's check.
            return CheckHealth(request.version());
        }
        if (!_server.webRoot.empty()) {
            return ServeWeb(request);
        }
        // Without a web root the target must be exactly "/": a GET for "/" gives 200, while "/?x"
        // or a POST gives 404.
        const bool found = request.method() == http::verb::get && request.target() == "/";
        Respond(found ? http::status::ok : http::status::not_found,
                found ? "fivefold-devserver\n" : "not found\n", request.version());
    }

    // Asks the store itself, so a server whose database is gone stops answering 200. Both
    // callbacks post to the strand, because the pool runs them elsewhere and Respond touches the
    // stream.
    void CheckHealth(unsigned p_version) {
        // Reads the server's flag and not the session's, because LeaveRotation sets the former
        // without telling the sessions.
        if (_server.draining) {
            return Respond(http::status::service_unavailable, "draining\n", p_version);
        }
        auto self = shared_from_this();
        _server.pool->Submit(
            {Clock::now() + HEALTH_TIME_OUT,
             [self, p_version](Store& p_store) {
                 p_store.Ping();
                 asio::post(self->_ws.get_executor(),
                            [self, p_version] { self->Respond(http::status::ok, "ok\n", p_version); });
             },
             [self, p_version] {
                 asio::post(self->_ws.get_executor(), [self, p_version] {
                     self->Respond(http::status::service_unavailable, "store unavailable\n", p_version);
                 });
             }});
    }

    // For short plain-text answers. Turning keep-alive off makes WriteSome shut the connection
    // down after the last piece, and prepare_payload comes last because it takes the
    // Content-Length from the body and adjusts the connection headers.
    void Respond(http::status p_status, const char* p_body, unsigned p_version) {
        auto response = std::make_shared<http::response<http::string_body>>(p_status, p_version);
        response->set(http::field::server, "fivefold-devserver");
        response->set(http::field::content_type, "text/plain");
        response->body() = p_body;
        response->keep_alive(false);
        response->prepare_payload();
        Write(std::move(response));
    }

    // A file of the browser build, "/server.json", or 404; the connection stays open for the
    // page's next file when the browser asks for that.
    void ServeWeb(const http::request<http::string_body>& p_request) {
        // The order of the checks decides the answer: method first, then the built-in
        // "/server.json", then the file lookup, then 304, HEAD and finally the file itself. One
        // Write ends each path, and that Write starts the next read or the shutdown.
        const unsigned version = p_request.version();
        const bool keepAlive = p_request.keep_alive() && !_draining;
        const auto method = p_request.method();
        // Takes a response of whatever body type and adds the common headers. The lambdas capture
        // by reference, which works because they are called before ServeWeb returns; the response
        // itself lives on through its shared_ptr.
        const auto answer = [&](auto p_response) {
            p_response->set(http::field::server, "fivefold-devserver");
            p_response->set("X-Content-Type-Options", "nosniff");
            p_response->keep_alive(keepAlive);
            Write(std::move(p_response));
        };
        const auto text = [&](http::status p_status, const char* p_type, const char* p_body) {
            auto response = std::make_shared<http::response<http::string_body>>(p_status, version);
            response->set(http::field::content_type, p_type);
            response->set(http::field::cache_control, "no-store");
            response->body() = p_body;
            response->prepare_payload();
            // Has to follow prepare_payload, which sets Content-Length from the full body: "not
            // found\n" announces 10 bytes, then goes out empty for HEAD.
            if (method == http::verb::head) {
                response->body().clear(); // the length stays that of the GET
            }
            return response;
        };
        if (method != http::verb::get && method != http::verb::head) {
            auto response = text(http::status::method_not_allowed, "text/plain", "method not allowed\n");
            response->set(http::field::allow, "GET, HEAD");
            return answer(std::move(response));
        }
        const std::string_view target = View(p_request.target());
        // Cuts off a query or fragment before comparing, so "/server.json?v=2" matches as well.
        // Without either, find_first_of returns npos and substr keeps the whole target.
        if (target.substr(0, target.find_first_of("?#")) == "/server.json") {
            return answer(text(http::status::ok, "application/json", SERVER_JSON));
        }
        const auto file = FindWebFile(_server.webRoot, target, View(p_request[http::field::accept_encoding]));
        if (!file) {
            return answer(text(http::status::not_found, "text/plain", "not found\n"));
        }
        // Shared by the 304, HEAD and GET answers, so that a browser sees the same type, caching
        // rule and ETag whichever way it asks.
        const auto headers = [&](auto& p_response) {
            p_response.set(http::field::content_type, file->contentType);
            p_response.set(http::field::cache_control, file->cacheControl);
            p_response.set(http::field::etag, file->etag);
            if (file->gzip) {
                p_response.set(http::field::content_encoding, "gzip");
            }
            // Independent of gzip above: the uncompressed form of such a file needs the header
            // too, or a cache could hand it on without looking at what the next client accepts.
            if (file->varies) {
                p_response.set(http::field::vary, "Accept-Encoding");
            }
        };
        // Compares the whole header with the one ETag. A match saves opening and sending the file;
        // a list of tags does not match and simply gets the full answer.
        if (View(p_request[http::field::if_none_match]) == file->etag) {
            auto response =
                std::make_shared<http::response<http::empty_body>>(http::status::not_modified, version);
            headers(*response);
            return answer(std::move(response));
        }
        // HEAD is answered from the size found by the lookup, without opening the file.
        if (method == http::verb::head) {
            auto response = std::make_shared<http::response<http::empty_body>>(http::status::ok, version);
            headers(*response);
            response->content_length(file->size);
            return answer(std::move(response));
        }
        auto response = std::make_shared<http::response<http::file_body>>(http::status::ok, version);
        beast::error_code ec;
        // The file may have gone since the lookup, in which case the answer is the same 404 as for
        // an unknown path.
        response->body().open(file->path.c_str(), beast::file_mode::scan, ec);
        if (ec) {
            return answer(text(http::status::not_found, "text/plain", "not found\n"));
        }
        headers(*response);
        // Takes the length from the opened file, so it has to come after open().
        response->prepare_payload();
        answer(std::move(response));
    }

    // Writes an answer piece by piece: a slow phone on a big file is fine as long as every piece
    // goes out within the time-out. Then the next request, or the end of the connection.
    template <typename Body>
    void Write(std::shared_ptr<http::response<Body>> p_response) {
        // Keeps the message in a member without its type. While it is set, OnDrain knows an HTTP
        // answer is on its way and leaves the connection open for it.
        _response = p_response;
        auto serializer = std::make_shared<http::response_serializer<Body>>(*p_response);
        WriteSome(std::move(p_response), std::move(serializer));
    }

    template <typename Body>
    void WriteSome(std::shared_ptr<http::response<Body>> p_response,
                   std::shared_ptr<http::response_serializer<Body>> p_serializer) {
        // Restarted for each piece, so the limit applies to progress and not to the whole file.
        beast::get_lowest_layer(_ws).expires_after(_limits.webSocketHandshakeTimeout);
        // Taken before the call, because the lambda below moves p_serializer and the order in
        // which arguments are evaluated is not fixed. The object stays alive inside the handler,
        // together with the response it refers to.
        auto& serializer = *p_serializer;
        http::async_write_some(
            _ws.next_layer(), serializer,
            [self = shared_from_this(), p_response = std::move(p_response),
             p_serializer = std::move(p_serializer)](const beast::error_code& p_ec, std::size_t) mutable {
                if (p_ec) {
                    self->_response.reset();
                    return;
                }
                if (!p_serializer->is_done()) {
                    return self->WriteSome(std::move(p_response), std::move(p_serializer));
                }
                // Cleared before the next read, so that a drain arriving while the connection
                // waits for another request drops it instead of sparing it.
                self->_response.reset();
                if (p_response->keep_alive() && !self->_draining) {
                    return self->ReadRequest();
                }
                // Ends TLS properly, still under the time-out of the last piece. No further
                // operation follows, so the session is destroyed when this handler is done.
                self->_ws.next_layer().async_shutdown([self](const beast::error_code&) {});
            });
    }

    // Gives the handshake slot back whether or not the upgrade worked; from here on a connection
    // no longer holds up the accept loop.
    void OnAccept(const beast::error_code& p_ec) {
        EndHandshake();
        if (p_ec) {
            ++_server.handshakesFailed;
            return _server.options.log("[DevServer] WebSocket handshake failed: " + p_ec.message());
        }
        // From now on a drain says goodbye with a WebSocket close frame instead of cutting the TCP
        // connection.
        _open = true;
        _buffer.clear();
        _buffer.shrink_to_fit();
        if (_draining) {
            return Close(websocket::close_code::going_away, "server shutting down");
        }
        // With closeAfter at 0 the connection closes before a request is read; larger values are
        // handled in Deliver.
        if (_faults.closeAfter && *_faults.closeAfter <= 0) {
            return CloseNow();
        }
        Read();
    }

    void Read() {
        _ws.async_read(_buffer, [self = shared_from_this()](const beast::error_code& p_ec, std::size_t) {
            self->OnRead(p_ec);
        });
    }

    // Reading goes on while a request is in the store: that lets Beast handle pings and close
    // frames, and lets the queue limit below take effect. Messages that arrive during a close or a
    // drain are read and thrown away.
    void OnRead(const beast::error_code& p_ec) {
        if (p_ec) {
            // Beast has answered an oversized message with close code 1009 itself; the error of
            // its TLS teardown may come back instead, but the peer's echo tells.
            if (p_ec == websocket::error::message_too_big ||
                _ws.reason().code == websocket::close_code::too_big) {
                ++_server.closedForLimits;
                _server.options.log("[DevServer] closed a connection: a message over " +
                                    std::to_string(_limits.maxMessageBytes) + " bytes");
            }
            // Stops Pump from starting requests whose answers could no longer be sent. A request
            // already in the store still runs to its end.
            _pending.clear();
            return;
        }
        std::string text = beast::buffers_to_string(_buffer.data());
        _buffer.consume(_buffer.size());
        // One large message would otherwise leave its memory with the connection for as long as it
        // stays open.
        if (_buffer.capacity() > 4096) {
            _buffer.shrink_to_fit();
        }
        if (!_faults.neverAnswer && !_closing && !_draining) {
            // The request being worked on has left _pending already. With a limit of 2, one in the
            // store and two waiting are accepted, and the next one closes the connection. A limit
            // of 0 turns the check off.
            if (_limits.maxPendingRequests > 0 && _pending.size() >= _limits.maxPendingRequests) {
                ++_server.closedForLimits;
                _server.options.log("[DevServer] closed a connection: more than " +
                                    std::to_string(_limits.maxPendingRequests) + " requests waiting");
                _pending.clear();
                return Close(websocket::close_code::policy_error, "too many requests");
            }
            _pending.push_back(std::move(text));
            Pump();
        }
        Read();
    }

    // Starts the next waiting request once the one before is answered and the rate allows.
    void Pump() {
        // One request at a time per connection: this keeps answers in the order of the requests
        // and lets each request see the ConnectionState left by the one before. Called whenever
        // one of these conditions may have changed: a new message, an answer, or the end of a rate
        // wait.
        if (_busy || _pending.empty() || _closing || _rateWaiting) {
            return;
        }
        const double rate = _limits.requestsPerSecond;
        // Token bucket: a request costs one token, tokens return at the given rate up to
        // requestBurst, and a rate of 0 means no limit. At 2 per second with 0.5 tokens left, the
        // next request waits (1 - 0.5) / 2 = 0.25 seconds.
        if (rate > 0) {
            const auto now = Clock::now();
            const double elapsed = std::chrono::duration<double>(now - _refilled).count();
            // Moved forward on each pass, also when the request has to wait, so that the same
            // stretch of time is not credited twice.
            _refilled = now;
            _tokens = std::min(_limits.requestBurst, _tokens + elapsed * rate);
            if (_tokens < 1) {
                // Keeps messages that arrive during the wait from setting the timer again. The
                // handler clears it even when cancelled, but then does not pump, as the cancel
                // comes from Close.
                _rateWaiting = true;
                _rateTimer.expires_after(std::chrono::duration_cast<Clock::duration>(
                    std::chrono::duration<double>((1 - _tokens) / rate)));
                _rateTimer.async_wait([self = shared_from_this()](const beast::error_code& p_ec) {
                    self->_rateWaiting = false;
                    if (!p_ec) {
                        self->Pump();
                    }
                });
                return;
            }
            _tokens -= 1;
        }
        // Stays set until Answered, whichever of the store, the pool's failure callback or the
        // timer supplies the answer.
        _busy = true;
        std::string text = std::move(_pending.front());
        _pending.pop_front();
        Ask(std::move(text));
    }

    // Both the pool and the session's timer may end a request; the first one counts.
    struct Ticket {
        // Whoever gets false back from exchange(true) answers the request; the others see true and
        // do nothing. It is atomic because the contenders run on pool threads and on the strand.
        std::atomic<bool> settled{false};
        // A copy, since after a time-out the next request may start while the store work of this
        // one is still running.
        ConnectionState connection;
        std::string text;
    };

    // Hands one request to the pool and arms a timer beside it, both tied to the same deadline.
    // Whichever settles the ticket first leads to exactly one call of Answered on the strand,
    // which frees the connection for its next request.
    void Ask(std::string p_text) {
        auto ticket = std::make_shared<Ticket>();
        ticket->connection = _connection;
        ticket->text = std::move(p_text);
        const auto deadline = Clock::now() + _server.options.storeTimeout;
        auto self = shared_from_this();
        const Protocol& protocol = *_server.protocol;
        _server.pool->Submit(
            {deadline,
             [self, ticket, &protocol](Store& p_store) {
                 // The client has had its busy answer by now, so the work is skipped.
                 if (ticket->settled) {
                     return;
                 }
                 // Handle changes this local copy. The session takes it over if this attempt wins
                 // the ticket; after a time-out the connection's state stays as it was, though
                 // what Handle wrote to the store is not undone here.
                 ConnectionState connection = ticket->connection;
                 std::string answer;
                 try {
                     answer = protocol.Handle(ticket->text, connection, p_store);
                 } catch (const StoreUnavailable&) {
                     // Passed on to the pool and not turned into an answer here, unlike other
                     // exceptions, which become a generic error.
                     throw;
                 } catch (const std::exception& p_error) {
                     self->_server.options.log(std::string("[DevServer] request failed: ") + p_error.what());
                     answer = R"({"response":"error","request_id":"0","error":"invalid_value"})";
                 }
                 if (!ticket->settled.exchange(true)) {
                     asio::post(self->_ws.get_executor(),
                                [self, connection, answer = std::move(answer)]() mutable {
                                    // Has to come before Answered, which calls Pump, which may at
                                    // once copy _connection for the next request.
                                    self->_connection = connection;
                                    self->Answered(std::move(answer));
                                });
                 }
             },
             [self, ticket] {
                 if (!ticket->settled.exchange(true)) {
                     asio::post(self->_ws.get_executor(), [self, ticket] { self->Busy(*ticket); });
                 }
             }});
        // Fires 100 ms after the deadline, giving the pool the first chance to report: with a
        // store time-out of 5 seconds the client hears after 5.1 seconds at the latest, as far as
        // the I/O threads keep up.
        _storeTimer.expires_at(deadline + TIMER_SLACK);
        _storeTimer.async_wait([self, ticket](const beast::error_code& p_ec) {
            // An error here means Answered cancelled the timer. If it had already fired, the
            // ticket shows that the request is settled.
            if (!p_ec && !ticket->settled.exchange(true)) {
                self->Busy(*ticket);
            }
        });
    }

    // Runs on the strand. The answer then takes the normal path, so Count sees it too and the
    // request appears in two counters.
    void Busy(const Ticket& p_ticket) {
        ++_server.serverBusy;
        Answered(Protocol::BusyAnswer(p_ticket.text));
    }

    // _busy is cleared first, since both Pump and the closing test in WriteNext look at it. A
    // drain that waited for this answer closes the connection once it has been written.
    void Answered(std::string p_answer) {
        _busy = false;
        _storeTimer.cancel();
        Count(p_answer);
        Schedule(std::move(p_answer));
        Pump();
    }

    // Looks at the first characters instead of parsing, which relies on the answer starting with
    // "response" and having no spaces there. The closing quote is part of each prefix, so a longer
    // name with the same start does not match; whatever is left counts as an error.
    void Count(const std::string& p_answer) {
        if (StartsWith(p_answer, R"({"response":"user_register")")) {
            ++_server.registrations;
        } else if (StartsWith(p_answer, R"({"response":"user_auth")")) {
            ++_server.authentications;
        } else if (StartsWith(p_answer, R"({"response":"user_reload")")) {
            ++_server.reloads;
        } else if (StartsWith(p_answer, R"({"response":"already_processed")")) {
            ++_server.alreadyProcessed;
        } else {
            ++_server.errors;
        }
    }

    void Schedule(std::string p_answer) {
        if (_faults.answerDelay.count() <= 0) {
            return Deliver(std::move(p_answer));
        }
        // The delay is the same for all answers, so the queue is in order of due time and its
        // front is the next to go.
        _delayed.emplace_back(Clock::now() + _faults.answerDelay, std::move(p_answer));
        // With more than one entry the timer is already running for the front; setting it again
        // would cancel that wait.
        if (_delayed.size() == 1) {
            ArmDelay();
        }
    }

    void ArmDelay() {
        _delayTimer.expires_at(_delayed.front().first);
        _delayTimer.async_wait([self = shared_from_this()](const beast::error_code& p_ec) {
            if (p_ec) {
                return;
            }
            // Sends all that have come due, since several may expire while the handler waits for
            // its turn, then sets the timer for the next one.
            while (!self->_delayed.empty() && self->_delayed.front().first <= Clock::now()) {
                std::string answer = std::move(self->_delayed.front().second);
                self->_delayed.pop_front();
                self->Deliver(std::move(answer));
            }
            if (!self->_delayed.empty()) {
                self->ArmDelay();
            }
        });
    }

    // The last step before the wire, where the faults that change an answer apply. An answer that
    // comes after closing has begun is dropped.
    void Deliver(std::string p_answer) {
        if (_closing) {
            return;
        }
        ++_answered;
        if (_faults.dropMidMessage) {
            return DropMidMessage(p_answer);
        }
        // Keeps the first half of the text: of 100 characters 50 are sent, in a complete and valid
        // frame, so it is the content that is broken and not the protocol.
        if (_faults.malformed) {
            p_answer.resize(p_answer.size() / 2);
        }
        // Sends at least one copy, so a flood of 0 or 1 is normal behaviour and 3 sends the same
        // answer three times.
        for (int i = 0; i < std::max(1, _faults.flood); ++i) {
            _outgoing.push_back(p_answer);
        }
        // Noted here and acted on when the queue is empty, so with closeAfter at 2 the second
        // answer still reaches the client before the close.
        if (_faults.closeAfter && _answered >= *_faults.closeAfter) {
            _closeAfterWrites = true;
        }
        // A write in progress picks the new entries up itself when it ends; Beast allows one write
        // at a time on a stream.
        if (!_writing) {
            WriteNext();
        }
    }

    // Sends the queue one message after the other. When it is empty, this is also where a planned
    // close or a drain takes effect, the drain just when no answer is still in the store or
    // delayed.
    void WriteNext() {
        if (_outgoing.empty()) {
            if (_closeAfterWrites) {
                CloseNow();
            } else if (_draining && !_busy && _delayed.empty()) {
                Close(websocket::close_code::going_away, "server shutting down");
            }
            return;
        }
        _writing = true;
        _ws.text(true);
        // The buffer points into the front element, which therefore stays in the queue until the
        // write has ended. Adding at the back of a deque does not move it.
        _ws.async_write(asio::buffer(_outgoing.front()),
                        [self = shared_from_this()](const beast::error_code& p_ec, std::size_t) {
                            self->_writing = false;
                            self->_outgoing.pop_front();
                            if (p_ec) {
                                self->_outgoing.clear();
                                return;
                            }
                            self->WriteNext();
                        });
    }

    // Waiting requests are discarded unanswered, but one already in the store gets its answer. If
    // something is still on its way, the close is left to WriteNext.
    void OnDrain() {
        _draining = true;
        _pending.clear();
        if (!_open) {
            // Still in TLS or the upgrade: dropped, unless an HTTP answer is on its way out.
            if (!_response) {
                Drop();
            }
            return;
        }
        if (!_busy && !_writing && _outgoing.empty() && _delayed.empty()) {
            Close(websocket::close_code::going_away, "server shutting down");
        }
    }

    // _closing makes sure async_close starts once, and from then on Pump, OnRead and Deliver
    // ignore further work. Cancelling the rate timer releases the reference its handler holds, so
    // the session need not outlive the wait.
    void Close(websocket::close_code p_code, const char* p_reason) {
        if (_closing) {
            return;
        }
        _closing = true;
        _rateTimer.cancel();
        _ws.async_close(websocket::close_reason(p_code, p_reason),
                        [self = shared_from_this()](const beast::error_code&) {});
    }

    // Tests _closing itself, although Close does too, so that the log line is not written for a
    // connection already closing.
    void CloseNow() {
        if (_closing) {
            return;
        }
        _server.options.log("[DevServer] closing a connection on purpose");
        Close(websocket::close_code::going_away, "closing on purpose");
    }

    // Reached from several paths, including the destructor; the flag makes the slot go back once,
    // or the server's count would fall too low.
    void EndHandshake() {
        if (_handshaking) {
            _handshaking = false;
            _server.HandshakeEnded();
        }
    }

    // Cuts the connection below TLS, without a goodbye. Pending operations then end with errors
    // and release the session; errors here are ignored because the peer may already be gone.
    void Drop() {
        beast::error_code ignored;
        beast::get_lowest_layer(_ws).socket().shutdown(tcp::socket::shutdown_both, ignored);
        beast::get_lowest_layer(_ws).socket().close(ignored);
    }

    // Writes a text frame header and half of its payload under the WebSocket layer, then drops
    // the TCP connection without any close.
    void DropMidMessage(const std::string& p_answer) {
        // Set first, so that Deliver and Pump put nothing more on the stream while raw bytes go
        // out beneath the WebSocket layer.
        _closing = true;
        const std::size_t length = p_answer.size();
        _raw.clear();
        // RFC 6455: 0x81 is a final frame of type text. Frames from a server are not masked, so
        // the length follows directly.
        _raw += static_cast<char>(0x81);
        // Lengths up to 125 fit in one byte; 126 announces two more bytes and 127 eight, high byte
        // first. An answer of 200 characters gives 126, 0, 200.
        if (length < 126) {
            _raw += static_cast<char>(length);
        } else if (length < 65536) {
            _raw += static_cast<char>(126);
            _raw += static_cast<char>((length >> 8) & 0xff);
            _raw += static_cast<char>(length & 0xff);
        } else {
            _raw += static_cast<char>(127);
            for (int shift = 56; shift >= 0; shift -= 8) {
                _raw += static_cast<char>((length >> shift) & 0xff);
            }
        }
        // The header promises the full length but half of it follows, so the client is left
        // waiting for the rest when the connection breaks.
        _raw += p_answer.substr(0, length / 2);
        _server.options.log("[DevServer] dropping a connection mid-message");
        asio::async_write(
            _ws.next_layer(), asio::buffer(_raw),
            [self = shared_from_this()](const beast::error_code&, std::size_t) { self->Drop(); });
    }

    // A plain reference: Stop destroys the context, and with it the handlers that own sessions,
    // while Impl still exists.
    DevServer::Impl& _server;
    const Faults& _faults;
    const Limits& _limits;
    // Three layers: next_layer() is TLS, used directly for plain HTTP, and the lowest is the TCP
    // stream with the time-outs.
    websocket::stream<beast::ssl_stream<beast::tcp_stream>> _ws;
    asio::steady_timer _delayTimer;
    asio::steady_timer _rateTimer;
    asio::steady_timer _storeTimer;
    // Serves the HTTP requests first and the WebSocket messages after the upgrade.
    beast::flat_buffer _buffer;
    std::optional<http::request_parser<http::string_body>> _parser;
    // The HTTP answer being written, if any.
    std::shared_ptr<void> _response;
    std::string _address;
    ConnectionState _connection;
    // A message passes from _pending through the store to _delayed, if answers are delayed, and on
    // to _outgoing.
    std::deque<std::string> _pending;
    std::deque<std::pair<Clock::time_point, std::string>> _delayed;
    std::deque<std::string> _outgoing;
    // A member because async_write does not copy it: the bytes must last until the handler runs.
    std::string _raw;
    double _tokens;
    Clock::time_point _refilled;
    // Counts answers given to Deliver, so the copies of a flood count as one.
    int _answered = 0;
    int _requests = 0;
    bool _open = false;
    bool _handshaking = false;
    bool _busy = false;
    bool _rateWaiting = false;
    bool _writing = false;
    bool _closing = false;
    bool _draining = false;
    bool _closeAfterWrites = false;
};

bool DevServer::Impl::Admit(const std::shared_ptr<Session>& p_session, const std::string& p_address) {
    // Held over both checks and the insertion, so that two connections arriving together cannot
    // both take the last place.
    std::lock_guard lock(sessionsMutex);
    const auto& limits = options.limits;
    if (limits.maxConnections > 0 && sessions.size() >= limits.maxConnections) {
        return false;
    }
    // A refusal below leaves no empty entry behind: it needs a count of at least 1, so the address
    // was there before.
    auto& count = perAddress[p_address];
    if (limits.maxConnectionsPerAddress > 0 && count >= limits.maxConnectionsPerAddress) {
        return false;
    }
    ++count;
    sessions.emplace(p_session.get(), p_session);
    return true;
}

void DevServer::Impl::Leave(Session* p_session, const std::string& p_address) {
    std::lock_guard lock(sessionsMutex);
    // A session that was refused was not entered, so the count of its address must not go down.
    if (sessions.erase(p_session) == 0) {
        return;
    }
    const auto found = perAddress.find(p_address);
    // Dropping the entry at zero keeps the map from growing with the number of addresses ever
    // seen.
    if (found != perAddress.end() && --found->second == 0) {
        perAddress.erase(found);
    }
    sessionsChanged.notify_all();
}

void DevServer::Impl::HandshakeEnded() {
    // Lowered before looking at acceptParked, while Accept sets that flag before looking at the
    // count again. With this order at least one side notices the other, and the loop cannot stay
    // parked with slots free.
    --handshaking;
    if (!acceptParked) {
        return;
    }
    // Runs on the acceptor's strand and tests everything again: several handshakes may end at
    // once, and just the first of these tasks may restart the loop.
    asio::post(acceptor->get_executor(), [this] {
        if (acceptParked && handshaking < handshakeLimit && acceptor->is_open()) {
            acceptParked = false;
            Accept();
        }
    });
}

void DevServer::Impl::Accept() {
    // Each connection gets a strand of its own, so its handlers run one at a time while different
    // connections use different threads.
    acceptor->async_accept(
        asio::make_strand(*context), [this](const beast::error_code& p_ec, tcp::socket p_socket) {
            if (p_ec) {
                // Closing the acceptor in a drain ends the loop here.
                if (p_ec == asio::error::operation_aborted || !acceptor || !acceptor->is_open()) {
                    return;
                }
                // Out of file handles, most likely: pause instead of spinning on the error.
                options.log("[DevServer] accept failed: " + p_ec.message());
                acceptPause->expires_after(std::chrono::milliseconds(100));
                acceptPause->async_wait([this](const beast::error_code& p_waitEc) {
                    if (!p_waitEc && acceptor && acceptor->is_open()) {
                        Accept();
                    }
                });
                return;
            }
            beast::error_code ec;
            // Fails when the peer has already gone; such a connection is let go without being
            // counted.
            const auto remote = p_socket.remote_endpoint(ec);
            if (!ec) {
                ++accepted;
                // Made before Admit, which enters a weak pointer to it. If it is refused, leaving
                // this block destroys it and closes the socket before any TLS work is spent on it.
                auto session = std::make_shared<Session>(*this, std::move(p_socket));
                const std::string address = remote.address().to_string();
                if (Admit(session, address)) {
                    // Counted before Run, whose handlers may give the slot back on another thread.
                    ++handshaking;
                    session->Run(address);
                } else {
                    ++refused;
                }
            }
            if (handshakeLimit > 0 && handshaking >= handshakeLimit) {
                acceptParked = true;
                // A handshake that ended meanwhile may not have seen the park.
                if (handshaking >= handshakeLimit) {
                    return;
                }
                // A resume task may already be posted; it finds the flag cleared and does nothing,
                // so there is one accept loop and not two.
                acceptParked = false;
            }
            Accept();
        });
}

void DevServer::Impl::ArmCounters() {
    countersTimer->expires_after(options.countersInterval);
    countersTimer->async_wait([this](const beast::error_code& p_ec) {
        if (!p_ec) {
            LogCounters();
            ArmCounters();
        }
    });
}

void DevServer::Impl::ArmPrune() {
    // Submits one prune and sets the timer for the next, so the first runs right at the start. The
    // work is done on the pool and holds up no I/O thread.
    const auto keep = std::chrono::duration_cast<std::chrono::seconds>(options.limits.keepAnswered).count();
    pool->Submit({Clock::now() + std::chrono::minutes(1),
                  [this, keep](Store& p_store) {
                      // The cut-off is the present less the keeping time: kept for 600 seconds, at
                      // time 10000 it is 9400.
                      const auto removed = p_store.PruneAnswered(UnixNow() - keep);
                      pruned += removed;
                      if (removed > 0) {
                          options.log("[DevServer] forgot " + std::to_string(removed) + " answered requests");
                      }
                  },
                  [] {}});
    // Often enough that nothing stays much beyond its keeping time.
    const auto quarter =
        std::chrono::duration_cast<std::chrono::milliseconds>(options.limits.keepAnswered) / 4;
    // Kept for 20 minutes, answers are pruned every 5 minutes; kept for a day, every hour, as
    // PRUNE_EVERY is the smaller. The extra 100 ms stop the timer from spinning when the keeping
    // time is zero.
    pruneTimer->expires_after(
        std::min<Clock::duration>(PRUNE_EVERY, quarter + std::chrono::milliseconds(100)));
    pruneTimer->async_wait([this](const beast::error_code& p_ec) {
        if (!p_ec) {
            ArmPrune();
        }
    });
}

DevServer::DevServer(DevServerOptions p_options) : _impl(std::make_unique<Impl>(std::move(p_options))) {}

DevServer::~DevServer() {
    Stop();
}

// Checks the options first, then prepares the certificate, the store and the listening socket, and
// starts the threads last, so handlers find everything in place. Failures are reported as
// exceptions.
void DevServer::Start() {
    Impl& impl = *_impl;
    if (impl.running) {
        return;
    }
    // The protocol outlasts Stop and so marks a server that has run. It is also set when an
    // earlier Start failed at the address or the port.
    if (impl.protocol) {
        throw std::runtime_error("DevServer::Start(): a server starts once; make a new one");
    }
    const auto& options = impl.options;
    if (options.secret.empty()) {
        throw std::runtime_error("DevServer::Start(): no signing secret");
    }
    if (options.dataDir.empty()) {
        throw std::runtime_error("DevServer::Start(): no data folder");
    }
    if (options.certificateFile.empty() != options.keyFile.empty()) {
        throw std::runtime_error(
            "DevServer::Start(): a certificate file needs its key file, and the other way round");
    }
    for (const auto& origin : options.allowedOrigins) {
        try {
            impl.allowedOrigins.push_back(NormalizeOrigin(origin));
        } catch (const std::invalid_argument& p_error) {
            throw std::runtime_error(std::string("DevServer::Start(): allowed origin ") + p_error.what());
        }
    }
    if (!options.webRoot.empty()) {
        std::error_code ec;
        // Resolves links and relative parts once, so later lookups start from one fixed absolute
        // folder even if the working directory changes.
        impl.webRoot = std::filesystem::canonical(options.webRoot, ec);
        if (ec || !std::filesystem::is_directory(impl.webRoot)) {
            throw std::runtime_error("DevServer::Start(): the web root " + options.webRoot.string() +
                                     " is no folder");
        }
    }
    std::filesystem::create_directories(options.dataDir);
    // The folder may hold the private key and the user database, so access is limited to its
    // owner.
    std::filesystem::permissions(options.dataDir, std::filesystem::perms::owner_all);

    if (options.certificateFile.empty()) {
        impl.files = EnsureCertificate(options.dataDir, options.certificateNames);
    } else {
        impl.files = {options.certificateFile, options.keyFile};
    }
    SSL_CTX_set_min_proto_version(impl.tls.native_handle(), TLS1_2_VERSION);
    // Idle connections give their TLS buffers back; thousands of them add up.
    SSL_CTX_set_mode(impl.tls.native_handle(), SSL_MODE_RELEASE_BUFFERS);
    // The system's settings may put a slow group first; X25519 is a fraction of the others'
    // cost, and a client that offers it first then needs no second round trip.
    if (SSL_CTX_set1_groups_list(impl.tls.native_handle(), TLS_KEY_EXCHANGE_GROUPS) != 1) {
        throw std::runtime_error("DevServer::Start(): cannot set the TLS key exchange groups");
    }
    // A returning player resumes with a session ticket; one per connection is all a client keeps.
    SSL_CTX_set_num_tickets(impl.tls.native_handle(), 1);
    // Tickets carry the whole session, so the server keeps none: no cache to fill and sweep.
    SSL_CTX_set_session_cache_mode(impl.tls.native_handle(), SSL_SESS_CACHE_OFF);
    try {
        impl.tls.use_certificate_chain_file(impl.files.certificate.string());
        impl.tls.use_private_key_file(impl.files.key.string(), ssl::context::pem);
    } catch (const std::exception& p_error) {
        throw std::runtime_error("DevServer::Start(): cannot load " + impl.files.certificate.string() +
                                 " and " + impl.files.key.string() + ": " + p_error.what());
    }
    // Reports a certificate and key that do not belong together now, instead of failing in later
    // handshakes.
    if (SSL_CTX_check_private_key(impl.tls.native_handle()) != 1) {
        throw std::runtime_error("DevServer::Start(): " + impl.files.key.string() + " does not match " +
                                 impl.files.certificate.string());
    }

    try {
        const StoreFactory factory = MakeStoreFactory(options.store, options.dataDir);
        impl.pool = std::make_unique<StorePool>(
            factory, static_cast<std::size_t>(std::max(1, options.storeConnections)), options.storeQueue,
            impl.storeTimes, options.log);
    } catch (const std::exception& p_error) {
        throw std::runtime_error("DevServer::Start(): cannot open the store " + DescribeStore(options.store) +
                                 ": " + p_error.what());
    }
    // An empty store setting means the SQLite file in the data folder. This comes after the pool
    // is made, because permissions() throws when the file does not exist.
    if (options.store.empty()) {
        std::filesystem::permissions(options.dataDir / "users.sqlite3",
                                     std::filesystem::perms::owner_read |
                                         std::filesystem::perms::owner_write);
    }
    impl.protocol = std::make_unique<Protocol>(nullptr, options.secret,
                                               options.logRequests ? options.log : Protocol::Log());

    beast::error_code ec;
    const auto address = asio::ip::make_address(options.bindAddress, ec);
    if (ec) {
        impl.pool.reset();
        throw std::runtime_error("DevServer::Start(): \"" + options.bindAddress + "\" is no IP address");
    }
    const tcp::endpoint endpoint(address, options.port);
    const std::string where = options.bindAddress + ":" + std::to_string(options.port);
    const int threads = std::max(1, options.threads);
    // With 50 per thread and 4 threads the loop parks at 200 open handshakes; 0 per thread gives
    // 0, which means no limit.
    impl.handshakeLimit = options.limits.maxHandshakesPerThread * static_cast<std::size_t>(threads);
    impl.context = std::make_unique<asio::io_context>(threads);
    // On a strand of its own, so that a drain's close never runs beside an accept handler.
    impl.acceptor.emplace(asio::make_strand(*impl.context));
    impl.acceptor->open(endpoint.protocol(), ec);
    if (!ec) {
        // Lets a restarted server bind while connections of the previous one are still timing out;
        // it has to be set before bind. Each step is skipped once ec holds an error, which is
        // reported below.
        impl.acceptor->set_option(asio::socket_base::reuse_address(true), ec);
    }
    if (!ec) {
        impl.acceptor->bind(endpoint, ec);
    }
    if (!ec) {
        impl.acceptor->listen(asio::socket_base::max_listen_connections, ec);
    }
    if (ec) {
        impl.acceptor.reset();
        impl.pool.reset();
        throw std::runtime_error("DevServer::Start(): cannot listen on " + where + ": " + ec.message());
    }
    impl.port = impl.acceptor->local_endpoint().port();
    // Shares the acceptor's strand because its handler calls Accept; the other two timers do not
    // touch the acceptor.
    impl.acceptPause.emplace(impl.acceptor->get_executor());
    impl.countersTimer.emplace(*impl.context);
    impl.pruneTimer.emplace(*impl.context);
    // Started before the threads on purpose: run() returns at once when a context has no work, and
    // the pending accept is what keeps it going.
    impl.Accept();
    if (options.countersInterval.count() > 0) {
        impl.ArmCounters();
    }
    impl.ArmPrune();
    impl.running = true;
    for (int i = 0; i < threads; ++i) {
        impl.threads.emplace_back([&impl] { impl.context->run(); });
    }
    options.log("[DevServer] listening on wss://" + options.bindAddress + ":" + std::to_string(impl.port) +
                "/ (certificate " + impl.files.certificate.string() + ", store " +
                DescribeStore(options.store.empty() ? "sqlite:" + (options.dataDir / "users.sqlite3").string()
                                                    : options.store) +
                ")");
    if (!impl.webRoot.empty()) {
        // An IPv6 address needs brackets in a URL, or its colons would run into the port.
        options.log("[DevServer] serving the browser build in " + impl.webRoot.string() + " at https://" +
                    (address.is_v6() ? "[" + options.bindAddress + "]" : options.bindAddress) + ":" +
                    std::to_string(impl.port) + "/");
    }
}

void DevServer::LeaveRotation() {
    // The exchange lets a repeated call pass without a second log line. Connections and the accept
    // loop carry on, which gives a load balancer time to notice before Drain.
    if (_impl->running && !_impl->draining.exchange(true)) {
        _impl->options.log("[DevServer] leaving the rotation: /health answers 503");
    }
}

// Must not be called from one of the server's own I/O threads: it waits for work those threads do,
// and Stop joins them at the end.
void DevServer::Drain(std::chrono::milliseconds p_timeout) {
    Impl& impl = *_impl;
    if (!impl.running) {
        return;
    }
    impl.draining = true;
    std::promise<void> closed;
    asio::post(impl.acceptor->get_executor(), [&impl, &closed] {
        beast::error_code ignored;
        impl.acceptor->close(ignored);
        closed.set_value();
    });
    // Once the acceptor is closed on its strand, no accept handler is running or will admit
    // another session, so the list gathered next is complete. The wait also keeps the captured
    // local promise valid.
    closed.get_future().wait();
    std::vector<std::shared_ptr<Session>> open;
    {
        std::lock_guard lock(impl.sessionsMutex);
        for (const auto& [pointer, weak] : impl.sessions) {
            // The strong pointers move into a list that outlives the lock. Were the last one
            // released in here, the session's destructor would call Leave and wait for the same
            // mutex.
            if (auto session = weak.lock()) {
                open.push_back(std::move(session));
            }
        }
    }
    impl.options.log("[DevServer] draining " + std::to_string(open.size()) + " connections");
    for (const auto& session : open) {
        session->Drain();
    }
    // These references would keep the sessions alive, and the wait below would run into its
    // time-out.
    open.clear();
    std::unique_lock lock(impl.sessionsMutex);
    const bool all =
        impl.sessionsChanged.wait_for(lock, p_timeout, [&impl] { return impl.sessions.empty(); });
    const auto left = impl.sessions.size();
    lock.unlock();
    impl.options.log(all ? std::string("[DevServer] drained")
                         : "[DevServer] drain time-out: dropping " + std::to_string(left) + " connections");
    Stop();
}

void DevServer::Stop() {
    Impl& impl = *_impl;
    if (!impl.running) {
        return;
    }
    impl.running = false;
    impl.draining = true;
    // Goes first, since store callbacks post to the context, which therefore has to exist until
    // the pool has stopped.
    impl.pool->Stop();
    // Makes run() return without finishing what is queued; those handlers stay in the context, and
    // hold their sessions, until it is destroyed below.
    impl.context->stop();
    for (auto& thread : impl.threads) {
        thread.join();
    }
    impl.threads.clear();
    // Sessions destroyed below must not wake the accept loop.
    impl.acceptParked = false;
    // With the threads gone, dropping the context destroys every session and closes its socket.
    impl.acceptor.reset();
    // The acceptor and timers refer to the context and so go before it.
    impl.acceptPause.reset();
    impl.countersTimer.reset();
    impl.pruneTimer.reset();
    impl.context.reset();
    impl.pool.reset();
}

std::uint16_t DevServer::Port() const {
    // Zero until Start has bound the socket; the value stays after Stop.
    return _impl->port;
}

std::filesystem::path DevServer::CaFile() const {
    // The certificate in use, whether generated or supplied through the options; empty before
    // Start.
    return _impl->files.certificate;
}

Counters DevServer::Snapshot() const {
    return _impl->Snapshot();
}

void DevServer::LogCounters() {
    _impl->LogCounters();
}

// Reads the counters one after the other while the server runs, so related numbers may differ by
// requests that finish in between.
Counters DevServer::Impl::Snapshot() {
    Impl& impl = *this;
    Counters counters;
    {
        std::lock_guard lock(impl.sessionsMutex);
        counters.connectionsOpen = static_cast<std::int64_t>(impl.sessions.size());
    }
    counters.connectionsAccepted = impl.accepted;
    counters.connectionsRefused = impl.refused;
    counters.handshakesFailed = impl.handshakesFailed;
    counters.originsRefused = impl.originsRefused;
    counters.registrations = impl.registrations;
    counters.authentications = impl.authentications;
    counters.reloads = impl.reloads;
    counters.alreadyProcessed = impl.alreadyProcessed;
    counters.errors = impl.errors;
    counters.serverBusy = impl.serverBusy;
    counters.closedForLimits = impl.closedForLimits;
    counters.answeredPruned = impl.pruned;
    {
        auto& times = impl.storeTimes;
        counters.storeCalls = times.calls;
        // Microseconds in total become a mean in milliseconds: 6000 over 4 calls is 1.5. Before
        // the first call the mean is 0 and not a division by zero.
        counters.storeMeanMs = counters.storeCalls > 0 ? static_cast<double>(times.totalMicros) / 1000.0 /
                                                             static_cast<double>(counters.storeCalls)
                                                       : 0.0;
        counters.storeMaxMs = static_cast<double>(times.maxMicros) / 1000.0;
    }
    return counters;
}

void DevServer::Impl::LogCounters() {
    const Counters c = Snapshot();
    std::ostringstream line;
    line.setf(std::ios::fixed);
    line.precision(2);
    line << "[DevServer] counters: connections open " << c.connectionsOpen << ", accepted "
         << c.connectionsAccepted << ", refused " << c.connectionsRefused << ", failed handshakes "
         << c.handshakesFailed << ", refused origins " << c.originsRefused << "; answers user_register "
         << c.registrations << ", user_auth " << c.authentications << ", user_reload " << c.reloads
         << ", already_processed " << c.alreadyProcessed << ", error " << c.errors << " (server_busy "
         << c.serverBusy << "); closed for limits " << c.closedForLimits << "; store calls " << c.storeCalls
         << ", mean " << c.storeMeanMs << " ms, max " << c.storeMaxMs << " ms; answered requests forgotten "
         << c.answeredPruned;
    options.log(line.str());
    // Starts the maximum afresh, so a log line shows the slowest call since the one before, while
    // the mean covers the whole run. A Snapshot taken afterwards sees the reset value too.
    storeTimes.maxMicros = 0;
}

} // namespace devserver
