// The development server's only translation unit with Boost.Beast.
#include "DevServer.h"

#include <boost/asio/ip/tcp.hpp>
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

#include <deque>
#include <stdexcept>
#include <thread>

#include "DevCertificate.h"
#include "Protocol.h"
#include "UserStore.h"

namespace devserver {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = boost::beast::http;
namespace ssl = boost::asio::ssl;
namespace websocket = boost::beast::websocket;
using tcp = boost::asio::ip::tcp;
using Clock = std::chrono::steady_clock;

constexpr auto HANDSHAKE_TIME_OUT = std::chrono::seconds(10);
constexpr std::size_t MAX_MESSAGE = 64 * 1024;

} // namespace

struct DevServer::Impl {
    explicit Impl(DevServerOptions p_options) : options(std::move(p_options)) {
        if (!options.log) {
            options.log = [](const std::string&) {};
        }
    }

    void Accept();

    DevServerOptions options;
    CertificateFiles files;
    ssl::context tls{ssl::context::tls_server};
    std::unique_ptr<UserStore> store;
    std::unique_ptr<Protocol> protocol;
    std::unique_ptr<asio::io_context> context;
    std::optional<tcp::acceptor> acceptor;
    std::thread thread;
    std::uint16_t port = 0;
    bool running = false;
};

namespace {

class Session : public std::enable_shared_from_this<Session> {
public:
    Session(DevServer::Impl& p_server, tcp::socket p_socket)
        : _server(p_server), _faults(p_server.options.faults), _ws(std::move(p_socket), p_server.tls),
          _timer(_ws.get_executor()) {}

    void Run() {
        beast::get_lowest_layer(_ws).expires_after(HANDSHAKE_TIME_OUT);
        _ws.next_layer().async_handshake(
            ssl::stream_base::server,
            [self = shared_from_this()](const beast::error_code& p_ec) { self->OnTlsHandshake(p_ec); });
    }

private:
    void OnTlsHandshake(const beast::error_code& p_ec) {
        if (p_ec) {
            return _server.options.log("[DevServer] TLS handshake failed: " + p_ec.message());
        }
        _parser.emplace();
        _parser->header_limit(8 * 1024);
        _parser->body_limit(1024);
        http::async_read(_ws.next_layer(), _buffer, *_parser,
                         [self = shared_from_this()](const beast::error_code& p_readEc, std::size_t) {
                             self->OnHttpRequest(p_readEc);
                         });
    }

    void OnHttpRequest(const beast::error_code& p_ec) {
        if (p_ec) {
            return;
        }
        auto request = _parser->release();
        if (websocket::is_upgrade(request)) {
            beast::get_lowest_layer(_ws).expires_never();
            _ws.set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
            _ws.read_message_max(MAX_MESSAGE);
            _ws.async_accept(request, [self = shared_from_this()](const beast::error_code& p_acceptEc) {
                self->OnAccept(p_acceptEc);
            });
            return;
        }
        // A plain GET: "/" is the health check, anything else is unknown.
        const bool found = request.method() == http::verb::get && request.target() == "/";
        _response = std::make_unique<http::response<http::string_body>>(
            found ? http::status::ok : http::status::not_found, request.version());
        _response->set(http::field::server, "fivefold-devserver");
        _response->set(http::field::content_type, "text/plain");
        _response->body() = found ? "fivefold-devserver\n" : "not found\n";
        _response->keep_alive(false);
        _response->prepare_payload();
        http::async_write(_ws.next_layer(), *_response,
                          [self = shared_from_this()](const beast::error_code& p_writeEc, std::size_t) {
                              if (p_writeEc) {
                                  return;
                              }
                              self->_ws.next_layer().async_shutdown([self](const beast::error_code&) {});
                          });
    }

    void OnAccept(const beast::error_code& p_ec) {
        if (p_ec) {
            return _server.options.log("[DevServer] WebSocket handshake failed: " + p_ec.message());
        }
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

    void OnRead(const beast::error_code& p_ec) {
        if (p_ec) {
            return;
        }
        const std::string text = beast::buffers_to_string(_buffer.data());
        _buffer.consume(_buffer.size());
        if (!_faults.neverAnswer && !_closing) {
            std::string answer;
            try {
                answer = _server.protocol->Handle(text, _connection);
            } catch (const std::exception& p_error) {
                _server.options.log(std::string("[DevServer] request failed: ") + p_error.what());
                answer = R"({"response":"error","request_id":"0","error":"invalid_value"})";
            }
            Schedule(std::move(answer));
        }
        Read();
    }

    void Schedule(std::string p_answer) {
        if (_faults.answerDelay.count() <= 0) {
            return Deliver(std::move(p_answer));
        }
        _delayed.emplace_back(Clock::now() + _faults.answerDelay, std::move(p_answer));
        if (_delayed.size() == 1) {
            ArmTimer();
        }
    }

    void ArmTimer() {
        _timer.expires_at(_delayed.front().first);
        _timer.async_wait([self = shared_from_this()](const beast::error_code& p_ec) {
            if (p_ec) {
                return;
            }
            while (!self->_delayed.empty() && self->_delayed.front().first <= Clock::now()) {
                std::string answer = std::move(self->_delayed.front().second);
                self->_delayed.pop_front();
                self->Deliver(std::move(answer));
            }
            if (!self->_delayed.empty()) {
                self->ArmTimer();
            }
        });
    }

    void Deliver(std::string p_answer) {
        if (_closing) {
            return;
        }
        ++_answered;
        if (_faults.dropMidMessage) {
            return DropMidMessage(p_answer);
        }
        if (_faults.malformed) {
            p_answer.resize(p_answer.size() / 2);
        }
        for (int i = 0; i < std::max(1, _faults.flood); ++i) {
            _outgoing.push_back(p_answer);
        }
        if (_faults.closeAfter && _answered >= *_faults.closeAfter) {
            _closeAfterWrites = true;
        }
        if (!_writing) {
            WriteNext();
        }
    }

    void WriteNext() {
        if (_outgoing.empty()) {
            if (_closeAfterWrites) {
                CloseNow();
            }
            return;
        }
        _writing = true;
        _ws.text(true);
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

    void CloseNow() {
        if (_closing) {
            return;
        }
        _closing = true;
        _server.options.log("[DevServer] closing a connection on purpose");
        _ws.async_close(websocket::close_reason(websocket::close_code::going_away, "closing on purpose"),
                        [self = shared_from_this()](const beast::error_code&) {});
    }

    // Writes a text frame header and half of its payload under the WebSocket layer, then drops
    // the TCP connection without any close.
    void DropMidMessage(const std::string& p_answer) {
        _closing = true;
        const std::size_t length = p_answer.size();
        _raw.clear();
        _raw += static_cast<char>(0x81);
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
        _raw += p_answer.substr(0, length / 2);
        _server.options.log("[DevServer] dropping a connection mid-message");
        asio::async_write(_ws.next_layer(), asio::buffer(_raw),
                          [self = shared_from_this()](const beast::error_code&, std::size_t) {
                              beast::error_code ignored;
                              beast::get_lowest_layer(self->_ws).socket().shutdown(tcp::socket::shutdown_both,
                                                                                   ignored);
                              beast::get_lowest_layer(self->_ws).socket().close(ignored);
                          });
    }

    DevServer::Impl& _server;
    const Faults& _faults;
    websocket::stream<beast::ssl_stream<beast::tcp_stream>> _ws;
    asio::steady_timer _timer;
    beast::flat_buffer _buffer;
    std::optional<http::request_parser<http::string_body>> _parser;
    std::unique_ptr<http::response<http::string_body>> _response;
    ConnectionState _connection;
    std::deque<std::pair<Clock::time_point, std::string>> _delayed;
    std::deque<std::string> _outgoing;
    std::string _raw;
    int _answered = 0;
    bool _writing = false;
    bool _closing = false;
    bool _closeAfterWrites = false;
};

} // namespace

void DevServer::Impl::Accept() {
    acceptor->async_accept(asio::make_strand(*context),
                           [this](const beast::error_code& p_ec, tcp::socket p_socket) {
                               if (p_ec) {
                                   if (p_ec != asio::error::operation_aborted) {
                                       options.log("[DevServer] accept failed: " + p_ec.message());
                                       Accept();
                                   }
                                   return;
                               }
                               std::make_shared<Session>(*this, std::move(p_socket))->Run();
                               Accept();
                           });
}

DevServer::DevServer(DevServerOptions p_options) : _impl(std::make_unique<Impl>(std::move(p_options))) {}

DevServer::~DevServer() {
    Stop();
}

void DevServer::Start() {
    Impl& impl = *_impl;
    if (impl.running) {
        return;
    }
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
    std::filesystem::create_directories(options.dataDir);
    std::filesystem::permissions(options.dataDir, std::filesystem::perms::owner_all);

    impl.files = EnsureCertificate(options.dataDir, options.certificateNames);
    SSL_CTX_set_min_proto_version(impl.tls.native_handle(), TLS1_2_VERSION);
    try {
        impl.tls.use_certificate_chain_file(impl.files.certificate.string());
        impl.tls.use_private_key_file(impl.files.key.string(), ssl::context::pem);
    } catch (const std::exception& p_error) {
        throw std::runtime_error("DevServer::Start(): cannot load " + impl.files.certificate.string() +
                                 " and " + impl.files.key.string() + ": " + p_error.what());
    }
    if (SSL_CTX_check_private_key(impl.tls.native_handle()) != 1) {
        throw std::runtime_error("DevServer::Start(): " + impl.files.key.string() + " does not match " +
                                 impl.files.certificate.string());
    }

    const auto database = options.dataDir / "users.sqlite3";
    impl.store = std::make_unique<UserStore>(database);
    std::filesystem::permissions(database,
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    impl.protocol = std::make_unique<Protocol>(*impl.store, options.secret, options.log);

    beast::error_code ec;
    const auto address = asio::ip::make_address(options.bindAddress, ec);
    if (ec) {
        throw std::runtime_error("DevServer::Start(): \"" + options.bindAddress + "\" is no IP address");
    }
    const tcp::endpoint endpoint(address, options.port);
    const std::string where = options.bindAddress + ":" + std::to_string(options.port);
    impl.context = std::make_unique<asio::io_context>(1);
    impl.acceptor.emplace(*impl.context);
    impl.acceptor->open(endpoint.protocol(), ec);
    if (!ec) {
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
        throw std::runtime_error("DevServer::Start(): cannot listen on " + where + ": " + ec.message());
    }
    impl.port = impl.acceptor->local_endpoint().port();
    impl.Accept();
    impl.running = true;
    impl.thread = std::thread([&impl] { impl.context->run(); });
    options.log("[DevServer] listening on wss://" + options.bindAddress + ":" + std::to_string(impl.port) +
                "/ (CA file " + impl.files.certificate.string() + ")");
}

void DevServer::Stop() {
    Impl& impl = *_impl;
    if (!impl.running) {
        return;
    }
    impl.running = false;
    impl.context->stop();
    impl.thread.join();
    // With the thread gone, dropping the context destroys every session and closes its socket.
    impl.acceptor.reset();
    impl.context.reset();
}

std::uint16_t DevServer::Port() const {
    return _impl->port;
}

std::filesystem::path DevServer::CaFile() const {
    return _impl->files.certificate;
}

} // namespace devserver
