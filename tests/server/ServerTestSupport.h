#pragma once

#include <gtest/gtest.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "DevServer.h"
#include "net/Encrypt.h"
#include "net/RequestAutoId.h"
#include "net/WssRequest.h"
#include "platform/io/Settings.h"
#include "support/ChildProcess.h"
#include "support/ScratchFolder.h"
#include "support/ServerHarness.h"

namespace server_test {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = boost::beast::http;
namespace ssl = boost::asio::ssl;
namespace websocket = boost::beast::websocket;
using tcp = boost::asio::ip::tcp;
using Json = nlohmann::json;

inline constexpr const char* SECRET = fivefold_test::TEST_SECRET;

using fivefold_test::ScratchFolder;

// A throw-away PostgreSQL cluster (scripts/scratch-postgres), removed afterwards.
class ScratchPostgres {
public:
    // Skips the test when the server programs are not installed; any other failure fails it.
    static std::unique_ptr<ScratchPostgres> StartOrSkip(std::string& p_skipReason) {
        auto cluster = std::unique_ptr<ScratchPostgres>(new ScratchPostgres());
        const auto [code, output, errors] = cluster->Script("start");
        if (code == 77) {
            p_skipReason = "PostgreSQL is not installed, so its tests are skipped: " + output;
            return nullptr;
        }
        if (code != 0) {
            throw std::runtime_error("scratch PostgreSQL did not start: " + output);
        }
        cluster->_url = output.substr(0, output.find('\n'));
        return cluster;
    }
    ~ScratchPostgres() { Script("remove"); }

    const std::string& Url() const { return _url; }
    // The server goes away (its data stays) and comes back.
    void Stop() { EXPECT_EQ(Script("stop").code, 0); }
    void Start() { EXPECT_EQ(Script("start").code, 0); }

private:
    ScratchPostgres() {
        // The cluster lives outside any test's own folder: its owner may be another user.
        std::string pattern = (std::filesystem::temp_directory_path() / "fivefold-pg-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("mkdtemp failed");
        }
        std::filesystem::remove(pattern);
        _dir = pattern;
    }
    fivefold_test::Outcome Script(const std::string& p_command) const {
        return fivefold_test::RunToEnd(
            {std::string(FIVEFOLD_SOURCE_DIR) + "/scripts/scratch-postgres", p_command, _dir});
    }

    std::string _dir;
    std::string _url;
};

using fivefold_test::TestServer;

// A client with full control of what it sends, verifying the server's certificate. Each call
// waits for its result at most a few seconds, so a server that hangs fails the test instead.
class Client {
public:
    // Makes the TCP connection only and throws if that fails. TLS and the upgrade are separate
    // steps, so a test can stop after either one.
    Client(std::uint16_t p_port, const std::string& p_caFile,
           std::chrono::milliseconds p_limit = std::chrono::seconds(8))
        : _port(p_port), _limit(p_limit), _tls(ssl::context::tls_client), _ws(_io, _tls) {
        _tls.load_verify_file(p_caFile);
        _ws.next_layer().set_verify_mode(ssl::verify_peer);
        // The chain alone is not enough: the certificate must also be valid for this address.
        _ws.next_layer().set_verify_callback(ssl::host_name_verification("127.0.0.1"));
        beast::error_code ec;
        _ws.next_layer().next_layer().connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), p_port), ec);
        if (ec) {
            throw std::runtime_error("cannot connect: " + ec.message());
        }
    }
    ~Client() {
        beast::error_code ignored;
        // Closing cancels a read that is still pending, and running the loop then lets its handler
        // finish while the members it writes to exist. restart() is needed because run() returns
        // at once on a stopped context.
        _ws.next_layer().next_layer().close(ignored);
        _io.restart();
        _io.run();
    }
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    // False when the server ends the connection during TLS.
    bool Tls() {
        // Only the first call does the handshake and reports on it. Later calls return true, which
        // lets Open(), UpgradeWithKey() and Get() all begin with this one.
        if (_tlsDone) {
            return true;
        }
        _tlsDone = true;
        return !Run([&](auto p_done) { _ws.next_layer().async_handshake(ssl::stream_base::client, p_done); });
    }

    // TLS and the WebSocket upgrade; throws on failure.
    Client& Open() {
        if (!Tls()) {
            throw std::runtime_error("TLS handshake failed");
        }
        const auto ec =
            Run([&](auto p_done) { _ws.async_handshake("127.0.0.1:" + std::to_string(_port), "/", p_done); });
        if (ec) {
            throw std::runtime_error("WebSocket handshake failed: " + ec.message());
        }
        return *this;
    }

    // A hand-made upgrade request with this key; the status of the answer (0: none).
    int UpgradeWithKey(const std::string& p_key) {
        // Goes over the TLS stream directly, since the WebSocket layer would make a valid key of
        // its own. The 11 stands for HTTP/1.1.
        http::request<http::empty_body> request(http::verb::get, "/", 11);
        request.set(http::field::host, "127.0.0.1");
        request.set(http::field::upgrade, "websocket");
        request.set(http::field::connection, "Upgrade");
        request.set(http::field::sec_websocket_version, "13");
        request.set(http::field::sec_websocket_key, p_key);
        return Exchange(request);
    }

    // A plain GET; the status and body.
    std::pair<int, std::string> Get(const std::string& p_target) {
        http::request<http::empty_body> request(http::verb::get, p_target, 11);
        request.set(http::field::host, "127.0.0.1");
        const int status = Exchange(request);
        return {status, _body};
    }

    // Any request without a body, on this connection (the server may keep it open for the
    // next); the answer, headers only for HEAD, or nothing when none came.
    std::optional<http::response<http::string_body>> Fetch(const http::request<http::empty_body>& p_request) {
        if (!Tls() || Run([&](auto p_done) { http::async_write(_ws.next_layer(), p_request, p_done); })) {
            return std::nullopt;
        }
        http::response_parser<http::string_body> parser;
        parser.skip(p_request.method() == http::verb::head);
        if (Run([&](auto p_done) { http::async_read(_ws.next_layer(), _httpBuffer, parser, p_done); })) {
            return std::nullopt;
        }
        return parser.release();
    }

    void Send(const std::string& p_text) {
        _ws.text(true);
        const auto ec = Run([&](auto p_done) { _ws.async_write(asio::buffer(p_text), p_done); });
        if (ec) {
            throw std::runtime_error("cannot send: " + ec.message());
        }
    }
    // The next text message; nothing when the connection ended (see CloseCode()) or when none
    // came in time (Error() is timed_out, and the read goes on for the next call).
    std::optional<std::string> Receive() {
        // At most one read may be outstanding on the stream. After a time-out the flag stays set,
        // so the next call waits for the same read and no message is lost between the two.
        if (!_reading) {
            _reading = true;
            _read.reset();
            _ws.async_read(_buffer, [this](const beast::error_code& p_ec, std::size_t) { _read = p_ec; });
        }
        Await([&] { return _read.has_value(); });
        if (!_read) {
            _error = asio::error::timed_out;
            return std::nullopt;
        }
        // The read has finished, well or badly, so the next call starts a new one.
        _reading = false;
        if (*_read) {
            _error = *_read;
            return std::nullopt;
        }
        std::string text = beast::buffers_to_string(_buffer.data());
        // Empties the buffer once the text is copied out; otherwise the next message would be
        // appended to this one.
        _buffer.consume(_buffer.size());
        return text;
    }
    // Takes the next message as the answer without comparing ids, so answers to earlier Send()
    // calls have to be received first.
    Json Ask(const std::string& p_text) {
        Send(p_text);
        const auto answer = Receive();
        if (!answer) {
            throw std::runtime_error("no answer: " + _error.message());
        }
        return Json::parse(*answer);
    }
    // Meaningful only after Receive() has come back empty because the server closed; it is the
    // code from the server's close frame.
    int CloseCode() const { return _ws.reason().code; }
    beast::error_code Error() const { return _error; }

private:
    void Await(const std::function<bool()>& p_done) {
        const auto end = std::chrono::steady_clock::now() + _limit;
        while (!p_done() && std::chrono::steady_clock::now() < end) {
            // A context that has run out of work stays stopped until restarted, and run_for()
            // would then return at once. Handlers run on the calling thread in slices of 20 ms, so
            // between calls the client reads nothing and answers no ping.
            _io.restart();
            _io.run_for(std::chrono::milliseconds(20));
        }
    }
    // Starts one operation and waits for it; a time-out closes the connection.
    template <typename Start>
    beast::error_code Run(Start&& p_start) {
        std::optional<beast::error_code> result;
        // The trailing pack swallows further arguments, such as the byte count of a write, so one
        // handler fits every operation.
        p_start([&result](const beast::error_code& p_ec, auto&&...) { result = p_ec; });
        Await([&] { return result.has_value(); });
        if (!result) {
            beast::error_code ignored;
            _ws.next_layer().next_layer().close(ignored);
            // The handler holds a reference to the local result, so it must have run before this
            // function returns; the close above makes the operation end.
            Await([&] { return result.has_value(); });
            return asio::error::timed_out;
        }
        return *result;
    }
    template <typename Request>
    int Exchange(Request& p_request) {
        if (!Tls()) {
            return 0;
        }
        // An error code converts to true when it holds an error, so a failed write or read ends
        // here with status 0.
        if (Run([&](auto p_done) { http::async_write(_ws.next_layer(), p_request, p_done); })) {
            return 0;
        }
        beast::flat_buffer buffer;
        http::response<http::string_body> response;
        if (Run([&](auto p_done) { http::async_read(_ws.next_layer(), buffer, response, p_done); })) {
            return 0;
        }
        _body = response.body();
        return static_cast<int>(response.result_int());
    }

    std::uint16_t _port;
    std::chrono::milliseconds _limit;
    asio::io_context _io;
    ssl::context _tls;
    websocket::stream<beast::ssl_stream<tcp::socket>> _ws;
    beast::flat_buffer _buffer;
    beast::flat_buffer _httpBuffer;
    bool _tlsDone = false;
    bool _reading = false;
    // Empty while a read is under way; then its outcome, where a code without an error means that
    // a message is waiting in _buffer.
    std::optional<beast::error_code> _read;
    beast::error_code _error;
    std::string _body;
};

// Signed requests as the game builds them.
inline std::string Register(const std::string& p_device = "device") {
    // Building the envelope takes the next request id, so requests have to be built in the order
    // in which their ids are expected.
    return Tessory::Networking::WssRequest(E_WssEndPoint::user_register, {{"platform", "Linux 6.1"},
                                                                          {"device_id", p_device},
                                                                          {"language", "fr"},
                                                                          {"app_version", "0.1.0"}})
        .requestMessage;
}
inline std::string Auth(std::int64_t p_userId, const std::string& p_token) {
    return Tessory::Networking::WssRequest(
               E_WssEndPoint::user_auth,
               {{"user_id", static_cast<int>(p_userId)}, {"access_token", p_token}, {"app_version", "0.1.0"}})
        .requestMessage;
}
inline std::string Reload() {
    return Tessory::Networking::WssRequest(E_WssEndPoint::user_reload).requestMessage;
}

// Sets the game's signing secret for the envelopes built here.
class SignedTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Settings::Override(Tessory::Networking::Encrypt::SECRET_SETTING, SECRET);
        // A fixed starting point lets tests name ids outright: the second counted request of a
        // test carries "2". A fixture with its own SetUp() must call this one.
        Tessory::Networking::RequestAutoId::Reset();
    }
    // Keeps the override from reaching other tests in the same program.
    void TearDown() override { engine::Settings::Reset(); }
};

// Polls p_done until it holds; false after a generous deadline (a hang, not a speed figure).
inline bool WaitFor(const std::function<bool()>& p_done,
                    std::chrono::milliseconds p_deadline = std::chrono::seconds(20)) {
    const auto end = std::chrono::steady_clock::now() + p_deadline;
    while (!p_done()) {
        // The condition is tested before the clock, so it gets at least one try, however short the
        // deadline.
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

} // namespace server_test
