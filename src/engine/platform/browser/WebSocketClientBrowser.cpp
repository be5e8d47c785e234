/*
 * Opens one secure text WebSocket per client and turns the browser's callbacks into the game's.
 * WebSocketClient holds a Shared (state and callbacks) and, once the browser has accepted the
 * address, a Session that owns the socket handle. A browser event enters a static Session handler,
 * which posts work to the main thread; that work checks Shared::alive, then updates the state or
 * calls the game. Calls from the game go the other way, through the client's state check into the
 * Session.
 */
#include <emscripten/websocket.h>

#include <string>
#include <utility>

#include "platform/io/MainThread.h"
#include "platform/net/WebSocketClient.h"

// The browser's WebSocket: TLS, its trust and the time-outs are the browser's. Its events
// come from the page's event loop between frames; like the desktop's network thread, they
// reach the game through the main-thread queue, so the callbacks and State() change
// together, in the frame, exactly as on the desktop.
namespace engine {
namespace {
// Also reported for a connection that never began, because no close event will come to supply a
// code.
constexpr std::uint16_t ABNORMAL_CLOSURE = 1006;
constexpr std::uint16_t NORMAL_CLOSURE = 1000;
} // namespace

// Held by the client, its session and the queued work, so work that outlives the client still
// finds valid memory; it then sees alive false and calls nothing.
struct WebSocketClient::Shared {
    bool alive = true;
    WebSocketState state = WebSocketState::Closed;
    std::function<void()> onOpen;
    std::function<void(const std::string&)> onMessage;
    std::function<void(std::uint16_t, const std::string&)> onClosed;
    std::function<void(const std::string&)> onError;
};

// The page's socket and what its events need; the events hold it until the socket closes.
class WebSocketClient::Session {
public:
    Session(std::shared_ptr<Shared> p_shared, std::size_t p_maxMessage)
        : _shared(std::move(p_shared)), _maxMessage(p_maxMessage) {}
    // Must not run before an unfinished socket's close event, because the browser's callbacks hold
    // only a bare pointer to this session. After a failed Open() the handle is still 0 and there
    // is nothing to delete.
    ~Session() {
        if (_socket > 0) {
            emscripten_websocket_delete(_socket);
        }
    }

    // False with a reason when the browser refused the address.
    bool Open(const std::string& p_uri, std::string& p_error) {
        EmscriptenWebSocketCreateAttributes attributes;
        emscripten_websocket_init_create_attributes(&attributes);
        attributes.url = p_uri.c_str();
        attributes.protocols = nullptr;
        attributes.createOnMainThread = EM_TRUE;
        const EMSCRIPTEN_WEBSOCKET_T socket = emscripten_websocket_new(&attributes);
        if (socket <= 0) {
            p_error = "WebSocketClient::Connect(): the browser refused \"" + p_uri + "\"";
            return false;
        }
        _socket = socket;
        emscripten_websocket_set_onopen_callback(socket, this, OnOpen);
        emscripten_websocket_set_onmessage_callback(socket, this, OnMessage);
        emscripten_websocket_set_onerror_callback(socket, this, OnError);
        emscripten_websocket_set_onclose_callback(socket, this, OnClose);
        return true;
    }

    void Send(const std::string& p_text) {
        // _finished turns true in the close event itself, while State() stays Open until the
        // queued work runs. A Send() in that gap passes the client's check and is stopped here.
        if (_finished ||
            emscripten_websocket_send_utf8_text(_socket, p_text.c_str()) != EMSCRIPTEN_RESULT_SUCCESS) {
            Post([](Shared& p_shared) {
                if (p_shared.onError) {
                    p_shared.onError("WebSocketClient::Send(): the browser could not send");
                }
            });
        }
    }

    void Close() {
        if (!_finished && _socket > 0) {
            emscripten_websocket_close(_socket, NORMAL_CLOSURE, "");
        }
    }

    // The owner is gone: the session keeps itself until the socket has closed.
    void Abandon(std::shared_ptr<Session> p_self) {
        if (!_finished) {
            // The session now owns itself, a cycle that OnClose() breaks by moving _self out. For
            // a finished socket p_self is simply dropped, and the session goes with the client's
            // own pointer.
            _self = std::move(p_self);
            Close();
        }
    }

private:
    // The work captures Shared and not the session, which may be gone by the time it runs. alive
    // is tested then and not at posting, so a client destroyed in between gets no call.
    template <typename Work>
    void Post(Work p_work) {
        MainThread::Post([shared = _shared, work = std::move(p_work)]() mutable {
            if (shared->alive) {
                work(*shared);
            }
        });
    }

    static EM_BOOL OnOpen(int, const EmscriptenWebSocketOpenEvent*, void* p_session) {
        auto& session = *static_cast<Session*>(p_session);
        session.Post([](Shared& p_shared) {
            if (p_shared.state != WebSocketState::Connecting) {
                return; // closed by the game while opening
            }
            p_shared.state = WebSocketState::Open;
            if (p_shared.onOpen) {
                p_shared.onOpen();
            }
        });
        return EM_TRUE;
    }

    static EM_BOOL OnMessage(int, const EmscriptenWebSocketMessageEvent* p_event, void* p_session) {
        auto& session = *static_cast<Session*>(p_session);
        if (p_event->isText == 0 || p_event->numBytes == 0) {
            return EM_TRUE; // the game's protocol is text; binary frames are not ours
        }
        // numBytes counts the terminating zero of a text message.
        const std::size_t length = p_event->numBytes - 1;
        // A text of exactly _maxMessage bytes passes; a longer one is dropped whole and ends the
        // connection. "hello" arrives with numBytes 6 and is measured as 5; an empty text arrives
        // with 1 and is delivered as an empty string.
        if (length > session._maxMessage) {
            emscripten_websocket_close(session._socket, 1009, "message too big");
            return EM_TRUE;
        }
        std::string text(reinterpret_cast<const char*>(p_event->data), length);
        session.Post([text = std::move(text)](Shared& p_shared) {
            // Messages still queued when the game calls Close() are dropped here, as the state is
            // Closing by then.
            if (p_shared.state == WebSocketState::Open && p_shared.onMessage) {
                p_shared.onMessage(text);
            }
        });
        return EM_TRUE;
    }

    static EM_BOOL OnError(int, const EmscriptenWebSocketErrorEvent*, void* p_session) {
        // The browser says no more than that (a refused connection, a bad certificate); the
        // close event that follows carries the code.
        static_cast<Session*>(p_session)->_errored = true;
        return EM_TRUE;
    }

    static EM_BOOL OnClose(int, const EmscriptenWebSocketCloseEvent* p_event, void* p_session) {
        auto* session = static_cast<Session*>(p_session);
        // Set at once and not in the queued work, so that Send(), Close() and Abandon() leave the
        // socket alone from this moment.
        session->_finished = true;
        const auto code = static_cast<std::uint16_t>(p_event->code);
        // Either sign is enough. The game then gets onError followed by onClosed with 1006 and no
        // reason, whatever code the event carried; a close with 1000 and no earlier error gives
        // onClosed(1000, reason) alone.
        const bool failed = session->_errored || code == ABNORMAL_CLOSURE;
        std::string reason(p_event->reason);
        session->Post([failed, code, reason = std::move(reason)](Shared& p_shared) {
            // Set before the callbacks, so that State() read inside them already gives Closed.
            p_shared.state = WebSocketState::Closed;
            if (failed) {
                if (p_shared.onError) {
                    p_shared.onError("the connection failed");
                }
                if (p_shared.onClosed) {
                    p_shared.onClosed(ABNORMAL_CLOSURE, {});
                }
                return;
            }
            if (p_shared.onClosed) {
                p_shared.onClosed(code, reason);
            }
        });
        // The owner went before the socket closed: the session ends with this event.
        const std::shared_ptr<Session> last = std::move(session->_self);
        // last is destroyed on return and may take the session with it, so nothing may touch
        // session after the move.
        return EM_TRUE;
    }

    std::shared_ptr<Shared> _shared;
    std::size_t _maxMessage;
    EMSCRIPTEN_WEBSOCKET_T _socket = 0;
    bool _errored = false;
    bool _finished = false;
    std::shared_ptr<Session> _self;
};

WebSocketClient::WebSocketClient(std::string p_uri, WebSocketOptions p_options)
    : _uri(std::move(p_uri)), _options(std::move(p_options)), _shared(std::make_shared<Shared>()) {}

WebSocketClient::~WebSocketClient() {
    // Silences work already queued as well as the close event still to come.
    _shared->alive = false;
    if (_session) {
        _session->Abandon(_session);
    }
}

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
    // One attempt per client: _started is not reset, so after a failure or a close another
    // Connect() does nothing.
    if (_started) {
        return;
    }
    _started = true;
    auto session = std::make_shared<Session>(_shared, _options.maxMessageSize);
    std::string error;
    if (_uri.rfind("wss://", 0) != 0 || !session->Open(_uri, error)) {
        if (error.empty()) {
            error = "invalid WebSocket URI \"" + _uri + "\"";
        }
        _shared->state = WebSocketState::Closed;
        // Posted, so the game hears of the refusal through the queue, in the same order as for a
        // failed connection: onError, then onClosed.
        MainThread::Post([shared = _shared, error] {
            if (!shared->alive) {
                return;
            }
            if (shared->onError) {
                shared->onError(error);
            }
            if (shared->onClosed) {
                shared->onClosed(ABNORMAL_CLOSURE, {});
            }
        });
        return;
    }
    // Set directly, since the work of OnOpen() moves to Open only from Connecting.
    _shared->state = WebSocketState::Connecting;
    _session = std::move(session);
}

void WebSocketClient::Send(std::string p_text) {
    // Text given while connecting or closing is not kept for later: it is dropped and reported
    // through onError.
    if (_shared->state != WebSocketState::Open || !_session) {
        MainThread::Post([shared = _shared] {
            if (shared->alive && shared->onError) {
                shared->onError("WebSocketClient::Send(): the connection is not open");
            }
        });
        return;
    }
    _session->Send(p_text);
}

void WebSocketClient::Close() {
    if (!_session ||
        (_shared->state != WebSocketState::Connecting && _shared->state != WebSocketState::Open)) {
        return;
    }
    // Closed follows only with the close event. Until then Closing keeps a late open event or
    // message from reaching the game.
    _shared->state = WebSocketState::Closing;
    _session->Close();
}

WebSocketState WebSocketClient::State() const {
    return _shared->state;
}

bool WebSocketClient::ReadsCaFile() {
    return false;
}

} // namespace engine
