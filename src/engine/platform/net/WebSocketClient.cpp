// One of the two translation units that compile Boost.Beast (HttpGet.cpp is the other).
#include "platform/net/WebSocketClient.h"

#include <spdlog/spdlog.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <openssl/crypto.h>
#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/io/MainThread.h"
#include "platform/io/Paths.h"
#include "platform/net/TlsClientContext.h"
#include "platform/net/UrlAuthority.h"

namespace engine {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace ssl = boost::asio::ssl;
namespace websocket = boost::beast::websocket;
using tcp = boost::asio::ip::tcp;

// Reported to the callbacks when a connection ends without a close handshake; the protocol
// reserves this code for local use.
constexpr std::uint16_t ABNORMAL_CLOSURE = 1006;

// One thread runs every connection's asynchronous work; each connection has its own strand.
class NetworkThread {
public:
    // The first call starts the thread; later calls return the same context.
    static asio::io_context& Context() {
        static NetworkThread instance;
        return *instance._context;
    }

    // NOTE: the thread stops at exit but the context is never destroyed: a client that is
    // itself destroyed later in the exit sequence still posts to it and owns sockets on it.
    ~NetworkThread() {
        // Without the guard run() may return once idle, and stop() makes it return even with
        // operations pending, so join() waits for no more than the handler now running.
        _guard.reset();
        _context->stop();
        _thread.join();
    }

private:
    // NOTE: OpenSSL starts first, so that its clean-up at exit comes after this thread has
    // ended and handed back its per-thread state. Only its base and exit handler (with no
    // option at all the call returns at once; the fork handlers cost nothing): the
    // configuration, error strings and algorithms load with the first TLS context, on this
    // thread once a server answers (the main thread asks for this one before its first frame).
    NetworkThread()
        : _opensslReady(OPENSSL_init_crypto(OPENSSL_INIT_ATFORK, nullptr) == 1),
          _context(new asio::io_context(1)), _guard(asio::make_work_guard(*_context)),
          _thread([context = _context] {
              Run(*context);
              OPENSSL_thread_stop();
          }) {}

    // A handler that throws must not end the thread, and every connection with it: the
    // error is logged and the loop goes on (Asio allows run() again after an exception).
    static void Run(asio::io_context& p_context) {
        for (;;) {
            try {
                p_context.run();
                return;
            } catch (const std::exception& e) {
                spdlog::error("NetworkThread::Run(): a network handler failed: {}", e.what());
            } catch (...) {
                spdlog::error("NetworkThread::Run(): a network handler failed with an unknown exception");
            }
        }
    }

    bool _opensslReady;
    asio::io_context* _context;
    asio::executor_work_guard<asio::io_context::executor_type> _guard;
    std::thread _thread;
};

using ParsedUri = UrlAuthority;

std::optional<ParsedUri> ParseUri(const std::string& p_uri) {
    static constexpr std::string_view SCHEME = "wss://";
    if (p_uri.size() <= SCHEME.size() || p_uri.compare(0, SCHEME.size(), SCHEME) != 0) {
        return std::nullopt;
    }
    return ParseUrlAuthority(p_uri.substr(SCHEME.size()), "443");
}

// Expects the bare host from ParseUrlAuthority(): an IPv6 literal still in its brackets would not
// parse as an address.
bool IsIpAddress(const std::string& p_host) {
    boost::system::error_code ec;
    asio::ip::make_address(p_host, ec);
    return !ec;
}

// TLS client contexts by CA file, set up once per process on the network thread, never in a
// frame. A CA file that
// changes on disk (a new development certificate) gets a fresh context.
std::shared_ptr<ssl::context> SharedContext(const std::string& p_caFile, std::string& p_error) {
    struct Entry {
        std::filesystem::file_time_type modified;
        std::shared_ptr<ssl::context> context;
    };
    // NOTE: never destroyed; the network thread may still use it during the exit sequence.
    static auto* cache = new std::map<std::string, Entry>();
    // The lock also covers building a context, so two callers cannot build one for the same file
    // at once.
    static auto* mutex = new std::mutex();
    std::lock_guard lock(*mutex);

    const std::string& path = p_caFile;
    std::error_code statError;
    // An empty path gets a constant time, so the system-only entry keeps matching once it is
    // built. If the time of a named file cannot be read, statError bypasses the cache and the load
    // below decides the outcome.
    const auto modified =
        path.empty() ? std::filesystem::file_time_type{} : std::filesystem::last_write_time(path, statError);
    if (const auto found = cache->find(path);
        found != cache->end() && !statError && found->second.modified == modified) {
        return found->second.context;
    }

    auto context = NewTlsClientContext(path, p_error);
    if (context == nullptr) {
        // Drops an entry made from an earlier state of the file. Sessions that already use that
        // context keep it through their own shared pointer.
        cache->erase(path);
        return nullptr;
    }
    (*cache)[path] = Entry{modified, context};
    return context;
}

} // namespace

// Main-thread side: what the callbacks and State() see.
struct WebSocketClient::Shared {
    // Cleared by the client's destructor. Work posted earlier still runs, but checks this first
    // and leaves the callbacks alone.
    bool alive = true;
    WebSocketState state = WebSocketState::Closed;
    std::function<void()> onOpen;
    std::function<void(const std::string&)> onMessage;
    std::function<void(std::uint16_t, const std::string&)> onClosed;
    std::function<void(const std::string&)> onError;
};

// Network-thread side: every member is used on the strand only.
class WebSocketClient::Session : public std::enable_shared_from_this<Session> {
public:
    Session(std::shared_ptr<Shared> p_shared, ParsedUri p_uri, WebSocketOptions p_options)
        : _shared(std::move(p_shared)), _uri(std::move(p_uri)), _options(std::move(p_options)),
          _strand(asio::make_strand(NetworkThread::Context())), _resolver(_strand) {}

    // Separate from the constructor because shared_from_this() needs a shared_ptr that already
    // owns the session. Each handler captures such a pointer, which keeps the session alive for as
    // long as an operation is pending.
    void Start() {
        asio::post(_strand, [self = shared_from_this()] { self->Begin(); });
    }

    // Moves the text to the strand and queues it. The stream allows one write at a time, so during
    // a write, or before the opening is done, the message just waits: OnWrite() or OnHandshake()
    // picks it up. Text that arrives after a close request is dropped.
    void Send(std::string p_text) {
        asio::post(_strand, [self = shared_from_this(), text = std::move(p_text)]() mutable {
            if (self->_finished || self->_closeRequested) {
                return;
            }
            self->_outgoing.push_back(std::move(text));
            if (self->_opened && !self->_writing) {
                self->WriteNext();
            }
        });
    }

    void Close() {
        asio::post(_strand, [self = shared_from_this()] {
            if (self->_finished || self->_closeRequested) {
                return;
            }
            self->_closeRequested = true;
            if (!self->_opened) {
                // Abandon the opening: every pending step completes with an error and ends.
                self->_resolver.cancel();
                if (self->_tcp) {
                    self->_tcp->cancel();
                }
                if (self->_ws) {
                    beast::get_lowest_layer(*self->_ws).cancel();
                }
                return;
            }
            // Messages queued before the request still leave first.
            if (!self->_writing && self->_outgoing.empty()) {
                self->CloseHandshake();
            }
        });
    }

private:
    void Begin() {
        if (_closeRequested) {
            return Finish(ABNORMAL_CLOSURE, {}, {});
        }
        // TLS is set up once a server answers: a game that cannot reach one (offline, or no
        // server running) never loads the trust store nor starts the TLS library.
        _tcp.emplace(_strand);
        _tcp->expires_after(_options.connectTimeout);
        _resolver.async_resolve(_uri.host, _uri.port,
                                [self = shared_from_this()](const boost::system::error_code& p_ec,
                                                            const tcp::resolver::results_type& p_results) {
                                    self->OnResolve(p_ec, p_results);
                                });
    }

    void OnResolve(const boost::system::error_code& p_ec, const tcp::resolver::results_type& p_results) {
        if (_closeRequested) {
            return Finish(ABNORMAL_CLOSURE, {}, {});
        }
        if (p_ec) {
            return Fail("cannot resolve " + _uri.host + ": " + p_ec.message());
        }
        _tcp->async_connect(
            p_results, [self = shared_from_this()](const boost::system::error_code& p_connectEc,
                                                   const tcp::endpoint&) { self->OnConnect(p_connectEc); });
    }

    void OnConnect(const boost::system::error_code& p_ec) {
        if (_closeRequested) {
            return Finish(ABNORMAL_CLOSURE, {}, {});
        }
        if (p_ec) {
            return Fail("cannot connect to " + _uri.host + ":" + _uri.port + ": " + p_ec.message());
        }
        std::string setupError;
        _context = SharedContext(_options.caFile, setupError);
        if (!_context) {
            return Fail(setupError);
        }
        _ws.emplace(std::move(*_tcp), *_context);
        _tcp.reset();
        SSL* ssl = _ws->next_layer().native_handle();
        // Server name indication carries a host name only, never an address literal.
        if (!IsIpAddress(_uri.host) && SSL_set_tlsext_host_name(ssl, _uri.host.c_str()) != 1) {
            return Fail("cannot set the TLS server name");
        }
        _ws->next_layer().set_verify_mode(ssl::verify_peer);
        _ws->next_layer().set_verify_callback(
            [host = _uri.host](bool p_preverified, ssl::verify_context& p_ctx) {
                const bool ok = ssl::host_name_verification(host)(p_preverified, p_ctx);
                if (p_preverified && !ok) {
                    X509_STORE_CTX_set_error(p_ctx.native_handle(), X509_V_ERR_HOSTNAME_MISMATCH);
                }
                return ok;
            });
        beast::get_lowest_layer(*_ws).expires_after(_options.handshakeTimeout);
        _ws->next_layer().async_handshake(
            ssl::stream_base::client, [self = shared_from_this()](const boost::system::error_code& p_tlsEc) {
                self->OnTlsHandshake(p_tlsEc);
            });
    }

    void OnTlsHandshake(const boost::system::error_code& p_ec) {
        if (_closeRequested) {
            return Finish(ABNORMAL_CLOSURE, {}, {});
        }
        if (p_ec) {
            std::string text = "TLS handshake with " + _uri.host + " failed: " + p_ec.message();
            // Tells a refused certificate from other failures: after a time-out or a reset with no
            // certificate problem this is X509_V_OK, and the message stays without a reason in
            // brackets.
            const long verify = SSL_get_verify_result(_ws->next_layer().native_handle());
            if (verify != X509_V_OK) {
                const std::string reason = X509_verify_cert_error_string(verify);
                text += " (" + reason + ")";
                // A refused certificate is an attack or a misconfiguration, never routine.
                spdlog::warn("WebSocketClient::OnTlsHandshake(): the certificate of {} was refused: {}",
                             _uri.host, reason);
            }
            return Fail(text);
        }
        // The WebSocket layer keeps its own time-outs from here on.
        beast::get_lowest_layer(*_ws).expires_never();
        websocket::stream_base::timeout timeouts{};
        timeouts.handshake_timeout = _options.handshakeTimeout;
        // With no idle limit a quiet connection stays open for as long as the transport does.
        timeouts.idle_timeout = websocket::stream_base::none();
        timeouts.keep_alive_pings = false;
        _ws->set_option(timeouts);
        // A longer incoming message makes the read fail, which OnRead() treats as a lost
        // connection.
        _ws->read_message_max(_options.maxMessageSize);
        _ws->set_option(websocket::stream_base::decorator([](websocket::request_type& p_request) {
            p_request.set(beast::http::field::user_agent, "fivefold");
        }));
        _ws->async_handshake(_uri.hostHeader, _uri.target,
                             [self = shared_from_this()](const boost::system::error_code& p_wsEc) {
                                 self->OnHandshake(p_wsEc);
                             });
    }

    void OnHandshake(const boost::system::error_code& p_ec) {
        // Here the error comes first, unlike in the earlier steps. A handshake cancelled by
        // Close() goes through Fail(), which keeps it silent because _opened is still false. One
        // that succeeded in spite of the request has left a live connection, which is closed
        // properly below.
        if (p_ec) {
            return Fail("WebSocket handshake with " + _uri.host + " failed: " + p_ec.message());
        }
        if (_closeRequested) {
            _opened = true;
            return CloseHandshake();
        }
        _opened = true;
        _ws->text(true);
        // Posted before the first read starts, so the open notice is handed over ahead of any
        // message.
        Post([](Shared& p_shared) {
            // After a Close() on the main thread only the closed callback follows.
            if (p_shared.state != WebSocketState::Connecting) {
                return;
            }
            p_shared.state = WebSocketState::Open;
            if (p_shared.onOpen) {
                p_shared.onOpen();
            }
        });
        ReadNext();
        // Starts on whatever Send() queued while the opening was still running.
        if (!_outgoing.empty()) {
            WriteNext();
        }
    }

    // Keeps one read pending while the connection is open; OnRead() starts the next. Pings and the
    // peer's close frame are also handled inside this read, so stopping the loop would leave them
    // unanswered.
    void ReadNext() {
        _ws->async_read(_buffer, [self = shared_from_this()](const boost::system::error_code& p_ec,
                                                             std::size_t) { self->OnRead(p_ec); });
    }

    void OnRead(const boost::system::error_code& p_ec) {
        // The peer closed in an orderly way, so its own code and reason are passed on, with no
        // error text.
        if (p_ec == websocket::error::closed) {
            return Finish(_ws->reason().code, ReasonText(), {});
        }
        if (p_ec) {
            // After Finish() the outcome is already reported. A read aborted by our own close
            // handshake leaves the report to the handler in CloseHandshake().
            if (_finished || (_closeRequested && p_ec == asio::error::operation_aborted)) {
                return;
            }
            return Fail("connection lost: " + p_ec.message());
        }
        std::string text = beast::buffers_to_string(_buffer.data());
        // The next read appends to the buffer, so without this each message would begin with the
        // text of those before it.
        _buffer.consume(_buffer.size());
        Post([text = std::move(text)](Shared& p_shared) {
            if (p_shared.onMessage) {
                p_shared.onMessage(text);
            }
        });
        ReadNext();
    }

    // The write refers to the front string without copying it, so that element must stay in place
    // until OnWrite() removes it. Appending to a deque does not move existing elements, so Send()
    // may add more meanwhile.
    void WriteNext() {
        _writing = true;
        _ws->async_write(asio::buffer(_outgoing.front()),
                         [self = shared_from_this()](const boost::system::error_code& p_ec, std::size_t) {
                             self->OnWrite(p_ec);
                         });
    }

    void OnWrite(const boost::system::error_code& p_ec) {
        _writing = false;
        // Comes before the checks because Finish() leaves this element for the handler to remove.
        _outgoing.pop_front();
        if (_finished) {
            return;
        }
        if (p_ec) {
            return Fail("send failed: " + p_ec.message());
        }
        if (!_outgoing.empty()) {
            return WriteNext();
        }
        // Reached with an empty queue. If Close() comes while A is being written and B waits, A
        // completes, B is written, and then the close handshake begins.
        if (_closeRequested) {
            CloseHandshake();
        }
    }

    // Starts the closing exchange at most once. The pending read may notice the end as well;
    // whichever handler reaches Finish() first supplies the code and reason.
    void CloseHandshake() {
        if (_finished || _closing) {
            return;
        }
        _closing = true;
        _ws->async_close(websocket::close_code::normal,
                         [self = shared_from_this()](const boost::system::error_code& p_ec) {
                             // The "closed" code means the exchange completed, so it counts as
                             // success.
                             if (p_ec && p_ec != websocket::error::closed) {
                                 return self->Fail("close failed: " + p_ec.message());
                             }
                             self->Finish(self->_ws->reason().code, self->ReasonText(), {});
                         });
    }

    std::string ReasonText() const {
        const auto& reason = _ws->reason().reason;
        return std::string(reason.data(), reason.size());
    }

    // Ends the session with an error text. Once the connection has opened, a failure is reported
    // even if Close() was called before it.
    void Fail(const std::string& p_error) {
        // A failure after our own request to stop is the stop itself, not an error.
        if (_closeRequested && !_opened) {
            return Finish(ABNORMAL_CLOSURE, {}, {});
        }
        Finish(ABNORMAL_CLOSURE, {}, p_error);
    }

    void Finish(std::uint16_t p_code, std::string p_reason, std::string p_error) {
        if (_finished) {
            return;
        }
        _finished = true;
        // NOTE: a write still in flight reads the front message until its handler runs.
        _outgoing.erase(_writing && !_outgoing.empty() ? _outgoing.begin() + 1 : _outgoing.begin(),
                        _outgoing.end());
        boost::system::error_code ignored;
        _resolver.cancel();
        if (_tcp) {
            _tcp->socket().close(ignored);
        }
        if (_ws) {
            beast::get_lowest_layer(*_ws).socket().close(ignored);
        }
        Post([p_code, reason = std::move(p_reason), error = std::move(p_error)](Shared& p_shared) {
            p_shared.state = WebSocketState::Closed;
            if (!error.empty() && p_shared.onError) {
                p_shared.onError(error);
            }
            if (p_shared.onClosed) {
                p_shared.onClosed(p_code, reason);
            }
        });
    }

    // Hands work on the shared state to the main thread. It captures the Shared object and not the
    // session, and tests "alive" when the work runs, since the client may have been destroyed in
    // between.
    template <typename Work>
    void Post(Work p_work) {
        MainThread::Post([shared = _shared, work = std::move(p_work)]() mutable {
            if (shared->alive) {
                work(*shared);
            }
        });
    }

    std::shared_ptr<Shared> _shared;
    ParsedUri _uri;
    WebSocketOptions _options;
    const asio::strand<asio::io_context::executor_type> _strand;
    std::shared_ptr<ssl::context> _context;
    // Made on the network thread once the context is ready.
    std::optional<beast::tcp_stream> _tcp; // until connected
    // Made on the network thread once the context is ready.
    std::optional<websocket::stream<beast::ssl_stream<beast::tcp_stream>>> _ws;
    tcp::resolver _resolver;
    beast::flat_buffer _buffer;
    std::deque<std::string> _outgoing;
    // Set once by OnHandshake(). It decides whether Close() cancels or shakes hands, and whether
    // Fail() may stay silent.
    bool _opened = false;
    // True while a write refers to the front of _outgoing.
    bool _writing = false;
    bool _closing = false;
    bool _closeRequested = false;
    bool _finished = false;
};

WebSocketClient::WebSocketClient(std::string p_uri, WebSocketOptions p_options)
    : _uri(std::move(p_uri)), _options(std::move(p_options)), _shared(std::make_shared<Shared>()) {}

// "alive" is cleared first, so nothing the closing session posts reaches a callback. The session
// outlives the client until its last handler has run.
WebSocketClient::~WebSocketClient() {
    _shared->alive = false;
    if (_session) {
        _session->Close();
    }
}

// Like the other setters, a plain assignment without a lock: call it on the main thread, where the
// posted work reads the callbacks.
void WebSocketClient::SetOnOpen(std::function<void()> p_callback) {
    _shared->onOpen = std::move(p_callback);
}

void WebSocketClient::SetOnMessage(std::function<void(const std::string&)> p_callback) {
    _shared->onMessage = std::move(p_callback);
}

void WebSocketClient::SetOnClosed(std::function<void(std::uint16_t, const std::string&)> p_callback) {
    _shared->onClosed = std::move(p_callback);
}

void WebSocketClient::SetOnError(std::function<void(const std::string&)> p_callback) {
    _shared->onError = std::move(p_callback);
}

void WebSocketClient::Connect() {
    if (_started) {
        return;
    }
    _started = true;
    const auto uri = ParseUri(_uri);
    if (!uri) {
        _shared->state = WebSocketState::Closed;
        MainThread::Post([shared = _shared, text = "invalid WebSocket URI \"" + _uri + "\""] {
            if (!shared->alive) {
                return;
            }
            if (shared->onError) {
                shared->onError(text);
            }
            if (shared->onClosed) {
                shared->onClosed(ABNORMAL_CLOSURE, {});
            }
        });
        return;
    }
    _shared->state = WebSocketState::Connecting;
    WebSocketOptions options = _options;
    options.caFile = Paths::ExpandHome(options.caFile);
    _session = std::make_shared<Session>(_shared, *uri, std::move(options));
    _session->Start();
}

// Accepts text just while the main-thread state is Open. Before that, or after Close(), the text
// is dropped and the error callback is posted; nothing is kept for a later opening.
void WebSocketClient::Send(std::string p_text) {
    if (_shared->state != WebSocketState::Open || !_session) {
        MainThread::Post([shared = _shared] {
            if (shared->alive && shared->onError) {
                shared->onError("WebSocketClient::Send(): the connection is not open");
            }
        });
        return;
    }
    _session->Send(std::move(p_text));
}

void WebSocketClient::Close() {
    if (!_session ||
        (_shared->state != WebSocketState::Connecting && _shared->state != WebSocketState::Open)) {
        return;
    }
    // Changed at once, so an open notice already on its way is ignored and later Send() calls are
    // refused. The state becomes Closed when the session's Finish() report arrives.
    _shared->state = WebSocketState::Closing;
    _session->Close();
}

WebSocketState WebSocketClient::State() const {
    return _shared->state;
}

bool WebSocketClient::ReadsCaFile() {
    return true;
}

} // namespace engine
