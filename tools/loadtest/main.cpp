// fivefold-loadtest: simulated players against game servers on this machine, measured.
#include <sys/resource.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "CommandLine.h"
#include "DevServer.h"
#include "Protocol.h"
#include "Store.h"

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace ssl = boost::asio::ssl;
namespace websocket = boost::beast::websocket;
using tcp = boost::asio::ip::tcp;
using Clock = std::chrono::steady_clock;
using Json = nlohmann::ordered_json;

constexpr const char* USAGE =
    R"(Usage: fivefold-loadtest --ports P[,P...] | --ports-file FILE --ca FILE [options]

Simulated players connect to game servers on 127.0.0.1 (loopback only) with TLS, register,
authenticate and reload, then idle or reconnect (authenticate and reload again) until the time
is up. Reports connections per second, latency per request kind and errors; exit code 1 when
any request failed or the store check did not hold.

  --ports P[,P...]       server ports on 127.0.0.1; players are spread over them in turn
  --ports-file FILE      the same list in a file, read again at every connection (for servers
                         that restart on other ports)
  --ca FILE              the servers' certificate (verified, as the game does)
  --config FILE          settings file holding FIVEFOLD_SIGNING_SECRET (the environment
                         variable of that name wins)
  --players N            simulated players (default 100, at most 50000)
  --connect-rate N       new players per second while ramping up (default 500)
  --duration S           seconds from the first connection to the end (default 30, at most 3600)
  --mode idle|reconnect  after the first reload: hold the connection, or reconnect (default idle)
  --reconnect-ms N       with reconnect: each player reconnects every N ms, give or take a
                         quarter (default 3000)
  --sources N            spread players over source addresses 127.0.0.1 .. 127.0.0.N, as many
                         clients would (default: one per 200 players)
  --threads N            network threads (default 4)
  --store URL            afterwards, check that this store holds exactly the registered players,
                         each once, with their token digests (sqlite:PATH or postgresql://...)
  --pids PID[,PID...]    server processes whose memory is read before the players connect and
                         once all of them have finished their first reload
  --hold-s N             with idle: seconds to hold every connection after the last player is
                         in, before memory is read (default 2)
  --retry                as the game does: a refused, failed or lost connection and a
                         "server_busy" answer are no errors; the player connects again after a
                         moment and sends the same request text again (a registration byte for
                         byte, and so is a reload, which counts as answered when the server
                         says already_processed). Answers must come within the game's 4 s. For
                         fault tests.
  --final-login          when the time is up (or on SIGTERM), every player that began logs in
                         once more on a new connection (registering first if it never got an
                         answer); each must succeed within 60 s
  --end-when-in          end as soon as every player's first reload is answered
  --resume               a returning player resumes its last TLS session (a ticket from the
                         server) instead of a full handshake, as a browser or a phone's TLS
                         library would
SIGTERM ends the run early, as if the time were up.
)";

// Main fills this in before the network threads start and does not change it afterwards, so the
// players can read it on those threads without a lock.
struct Settings {
    std::vector<std::uint16_t> ports;
    std::string portsFile;
    std::string ca;
    std::string secret;
    int players = 100;
    double connectRate = 500;
    std::chrono::seconds duration{30};
    bool reconnect = false;
    bool resume = false;
    std::chrono::milliseconds reconnectEvery{3000};
    // Zero stands for "not given"; main then derives the number from the count of players before
    // anyone connects.
    int sources = 0;
    int threads = 4;
    std::string store;
    std::vector<int> pids;
    std::chrono::seconds hold{2};
    bool retry = false;
    bool finalLogin = false;
    bool endWhenIn = false;
};

// The game's own answer time-out.
constexpr auto GAME_ANSWER_TIMEOUT = std::chrono::seconds(4);
// One deadline shared by all final logins: main adds it to the moment they begin, and Connect
// turns away attempts past it.
constexpr auto FINAL_LOGIN_TIME = std::chrono::seconds(60);

// Set by the SIGTERM handler and polled by main's waiting loop. A signal handler may do little
// more than store to a variable of this type, so the shutdown itself is done in main.
volatile std::sig_atomic_t g_stop = 0;

// Latencies in microseconds per request kind, and errors by name.
class Figures {
public:
    // The clock is read before the lock is taken, so waiting for other threads does not shift the
    // window. Each sample is kept, since the percentiles need them, and memory therefore grows
    // with the number of requests.
    void Add(const std::string& p_kind, Clock::duration p_took) {
        const auto now = Clock::now();
        std::lock_guard lock(_mutex);
        _samples[p_kind].push_back(std::chrono::duration_cast<std::chrono::microseconds>(p_took).count());
        auto& window = _windows[p_kind];
        // A new map entry holds the clock's epoch, which serves as "no sample yet". The window
        // opens when that request was sent: a first answer after 40 ms puts the start 40 ms back,
        // so a single sample still has a time span to divide by.
        if (window.first == Clock::time_point{}) {
            window.first = now - p_took;
        }
        window.second = now;
    }
    void Error(const std::string& p_what) {
        std::lock_guard lock(_mutex);
        ++_errors[p_what];
    }
    // Faults the game rides out by connecting again.
    void Retried(const std::string& p_what) {
        std::lock_guard lock(_mutex);
        ++_retried[p_what];
    }
    std::int64_t Count(const std::string& p_kind) {
        std::lock_guard lock(_mutex);
        return static_cast<std::int64_t>(_samples[p_kind].size());
    }
    // Main uses this total both to tell when the players have settled and for the exit code.
    // Retried faults are kept apart and do not count here.
    std::int64_t Errors() {
        std::lock_guard lock(_mutex);
        std::int64_t total = 0;
        for (const auto& [name, count] : _errors) {
            total += count;
        }
        return total;
    }
    // Sorts the samples in place and leaves the stream at fixed notation with two decimals, which
    // the memory figures main prints afterwards rely on.
    void Report(std::ostream& p_out) {
        std::lock_guard lock(_mutex);
        p_out.setf(std::ios::fixed);
        p_out.precision(2);
        for (auto& entry : _samples) {
            const std::string& kind = entry.first;
            auto& samples = entry.second;
            std::sort(samples.begin(), samples.end());
            const auto at = [&](double p_share) {
                // Nearest-rank percentile: the smallest sample that at least this share of samples
                // does not exceed. With 10 samples, p50 gives ceil(5) - 1 = index 4, and p99 gives
                // ceil(9.9) - 1 = index 9, the largest.
                const auto index =
                    static_cast<std::size_t>(std::ceil(p_share * static_cast<double>(samples.size()))) - 1;
                return static_cast<double>(samples[std::min(index, samples.size() - 1)]) / 1000.0;
            };
            const auto& window = _windows[kind];
            // The floor of one millisecond keeps the rate below from dividing by zero.
            const double seconds =
                std::max(1e-3, std::chrono::duration<double>(window.second - window.first).count());
            p_out << "  " << kind << ": " << samples.size() << " ("
                  << static_cast<double>(samples.size()) / seconds << "/s), p50 " << at(0.50) << " ms, p99 "
                  << at(0.99) << " ms, max " << static_cast<double>(samples.back()) / 1000.0 << " ms\n";
        }
        if (!_retried.empty()) {
            p_out << "  retried as the game does:\n";
            for (const auto& [name, count] : _retried) {
                p_out << "    " << name << ": " << count << "\n";
            }
        }
        p_out << "  errors: " << (_errors.empty() ? "none" : "") << "\n";
        for (const auto& [name, count] : _errors) {
            p_out << "    " << name << ": " << count << "\n";
        }
    }

private:
    std::mutex _mutex;
    std::map<std::string, std::vector<std::int64_t>> _samples;
    std::map<std::string, std::int64_t> _errors;
    std::map<std::string, std::int64_t> _retried;
    // From the first request of a kind sent to its last answer.
    std::map<std::string, std::pair<Clock::time_point, Clock::time_point>> _windows;
};

std::string LocalTimeText() {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    // Envelopes are built on several network threads at once, and plain localtime would share one
    // static buffer between them.
    localtime_r(&now, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts);
    return text;
}

// The envelope as the game writes it: compact JSON, signed over the text before the signature.
std::string Envelope(const std::string& p_secret, const std::string& p_endPoint, const Json& p_keys,
                     int p_id) {
    // The ordered JSON type keeps keys in the order they are added, so the request name comes
    // first and the id and time last.
    Json request = Json::object();
    request["request"] = p_endPoint;
    for (const auto& [key, value] : p_keys.items()) {
        request[key] = value;
    }
    request["request_id"] = std::to_string(p_id);
    request["request_time"] = LocalTimeText();
    std::string text = request.dump();
    // The digest covers the whole object, closing brace included, followed by the secret. The
    // brace is then cut off and the signature appended as last key: {"a":"b"} becomes
    // {"a":"b","request_signature":"..."}. Dumping the JSON again after this point could change
    // the signed text.
    const std::string signature = devserver::Protocol::Sha1Hex(text + p_secret);
    text.pop_back();
    return text + R"(,"request_signature":")" + signature + "\"}";
}

// Shared by main and all players, who hold a reference to it, so it has to outlive both them and
// the network threads. Whatever changes while those threads run is atomic, locks itself, or is set
// before the players are told to look at it.
struct Run {
    Settings settings;
    Figures figures;
    asio::io_context context;
    ssl::context tls{ssl::context::tls_client};
    Clock::time_point start;
    Clock::time_point end;
    // Raised once per player however often it reconnects, so it can be compared with the number of
    // players.
    std::atomic<int> firstReloads{0};
    std::atomic<std::int64_t> connections{0};
    std::atomic<std::int64_t> resumed{0};
    // A player raises this in Opened and lowers it together with clearing its own _connected flag;
    // the two must change as a pair or main waits for connections that are gone.
    std::atomic<int> open{0};
    // Guards the map below while the network threads run; main reads the map without it after
    // joining them.
    std::mutex registeredMutex;
    std::map<std::int64_t, std::string> registered; // id -> token digest
    std::atomic<int> doubledIds{0};
    // Set once, before the final logins begin; read on the players' strands after that.
    std::atomic<bool> stopped{false};
    Clock::time_point finalEnd;
    // Players that got past the time check in Connect at least once. This is the number the final
    // logins have to reach.
    std::atomic<int> started{0};
    std::atomic<int> finalLogins{0};
};

// An empty text gives an empty list, which main takes as no ports given and Connect as a failed
// attempt. The bounds of 1 and 65535 make the cast to 16 bits lossless.
std::vector<std::uint16_t> Ports(const std::string& p_text) {
    std::vector<std::uint16_t> ports;
    std::stringstream stream(p_text);
    std::string item;
    while (std::getline(stream, item, ',')) {
        ports.push_back(
            static_cast<std::uint16_t>(devserver::WholeNumber("--ports", item.c_str(), 1, 65535)));
    }
    return ports;
}

// The ports now: a file written by whoever restarts the servers, or the fixed list.
std::vector<std::uint16_t> CurrentPorts(const Settings& p_settings) {
    // When both options are given, the file wins and the fixed list is not looked at.
    if (p_settings.portsFile.empty()) {
        return p_settings.ports;
    }
    std::ifstream file(p_settings.portsFile);
    std::string line;
    std::getline(file, line);
    // A missing or empty file leaves the line empty and so yields no ports. A malformed one is
    // caught here, because an exception escaping from a connection handler would leave the network
    // thread's run() and end the process. Either way it costs one connection attempt.
    try {
        return Ports(line);
    } catch (const std::exception&) {
        return {};
    }
}

// Depends on the index alone, so the store check in main can rebuild each player's device id and
// count its accounts.
std::string DeviceId(int p_index) {
    return "player-" + std::to_string(p_index);
}

class Player : public std::enable_shared_from_this<Player> {
public:
    // The timer is built from the strand, so _strand must stay declared before _timer. Seeding
    // from the index gives a player the same random sequence in each run, and the unsigned product
    // wraps around harmlessly.
    Player(Run& p_run, int p_index)
        : _run(p_run), _index(p_index), _strand(asio::make_strand(p_run.context)), _timer(_strand),
          _random(static_cast<unsigned>(p_index) * 2654435761u) {}

    // The handler holds a shared pointer to the player, so the player must already be owned by one
    // when this is called. The timer runs on the strand, and with it everything Connect starts.
    void Begin(Clock::duration p_delay) {
        _timer.expires_after(p_delay);
        _timer.async_wait([self = shared_from_this()](const beast::error_code& p_ec) {
            if (!p_ec) {
                self->Connect();
            }
        });
    }

private:
    void Connect() {
        // The gate for each attempt, first or repeated. A normal one stops at the end of the run
        // or once main has set stopped; a final login ignores both and has its own deadline.
        if (_final ? Clock::now() >= _run.finalEnd : (_run.stopped || Clock::now() >= _run.end)) {
            return;
        }
        if (!_started) {
            _started = true;
            ++_run.started;
        }
        _closing = false;
        // The link is made before anything that can fail, since Fail closes the socket through it.
        // Replacing it also makes handlers of the previous connection stand down, as they compare
        // their own link with this one.
        _link = std::make_shared<Link>(_strand, _run.tls);
        // The previous connection's write handler returns early when its link is replaced and
        // would not clear this flag; left set, it would keep Ask from sending anything on the new
        // connection.
        _writing = false;
        _written.clear();
        _began = Clock::now();
        const auto& settings = _run.settings;
        const auto ports = CurrentPorts(settings);
        if (ports.empty()) {
            return Fail("connect: no port in " + settings.portsFile);
        }
        // Player 7 with three ports takes 7 % 3 = 1, the second one. With a ports file, the same
        // player may land on another server after the list changes.
        const auto port = ports[static_cast<std::size_t>(_index) % ports.size()];
        auto link = _link;
        auto& socket = beast::get_lowest_layer(link->ws).socket();
        beast::error_code ec;
        // Opened by hand because the source address has to be bound before connecting, and bind
        // needs an open socket.
        socket.open(tcp::v4(), ec);
        const int sources = std::max(1, settings.sources);
        // With 3 sources, player 5 gets 1 + 5 % 3 = 3 and connects from 127.0.0.3. Main keeps the
        // number of sources at 250 or less, so the sum stays within the last byte. Port 0 below
        // lets the system pick a free port on that address.
        const auto source =
            asio::ip::address_v4((127u << 24) | (1u + static_cast<unsigned>(_index % sources)));
        if (!ec) {
            socket.bind(tcp::endpoint(source, 0), ec);
        }
        if (ec) {
            return Fail("connect: " + ec.message());
        }
        // Besides leading back to the CA file loaded in main, the certificate must be issued for
        // this address, or the handshake fails.
        link->ws.next_layer().set_verify_callback(ssl::host_name_verification("127.0.0.1"));
        if (_session) {
            // Must come before the handshake. OpenSSL takes a reference of its own, so _session
            // keeps its ownership. If the server declines the session, a full handshake follows,
            // and Opened does not count it as resumed.
            SSL_set_session(link->ws.next_layer().native_handle(), _session.get());
        }
        // One limit for the TCP connection and the TLS handshake together; it is not renewed
        // between them.
        beast::get_lowest_layer(link->ws).expires_after(std::chrono::seconds(10));
        beast::get_lowest_layer(link->ws).async_connect(
            tcp::endpoint(asio::ip::make_address_v4("127.0.0.1"), port),
            [self = shared_from_this(), link](const beast::error_code& p_ec) {
                // A connection given up meanwhile (a retry, the final login) has no say.
                if (link != self->_link) {
                    return;
                }
                if (p_ec) {
                    return self->Fail("connect: " + p_ec.message());
                }
                link->ws.next_layer().async_handshake(
                    ssl::stream_base::client, [self, link](const beast::error_code& p_tlsEc) {
                        if (link != self->_link) {
                            return;
                        }
                        if (p_tlsEc) {
                            return self->Fail("TLS: " + p_tlsEc.message());
                        }
                        // The WebSocket stream keeps its own timers from here on. Left in force,
                        // the lower layer's limit would cut the connection off 10 seconds after it
                        // was begun.
                        beast::get_lowest_layer(link->ws).expires_never();
                        websocket::stream_base::timeout timeouts{};
                        timeouts.handshake_timeout = std::chrono::seconds(10);
                        // An idle player sends nothing until the end of the run, so an idle limit
                        // would drop it, and pings would add traffic that is not part of the
                        // measured load.
                        timeouts.idle_timeout = websocket::stream_base::none();
                        timeouts.keep_alive_pings = false;
                        link->ws.set_option(timeouts);
                        link->ws.async_handshake("127.0.0.1", "/",
                                                 [self, link](const beast::error_code& p_wsEc) {
                                                     if (link != self->_link) {
                                                         return;
                                                     }
                                                     if (p_wsEc) {
                                                         return self->Fail("WebSocket: " + p_wsEc.message());
                                                     }
                                                     self->Opened();
                                                 });
                    });
            });
    }

    void Opened() {
        // Counted from the start of Connect, so this latency covers the TCP, TLS and WebSocket
        // handshakes together.
        _run.figures.Add("connect", Clock::now() - _began);
        ++_run.connections;
        if (SSL_session_reused(_link->ws.next_layer().native_handle()) == 1) {
            ++_run.resumed;
        }
        ++_run.open;
        _connected = true;
        // The read is pending before the request goes out. Beast also deals with ping and close
        // frames inside a read, so an open connection needs one at all times.
        Read();
        if (_token.empty()) {
            // Made once: sent again, it is the same text, which a server that stored it before
            // recognises instead of making a second account.
            if (_registration.empty()) {
                _registration = Envelope(_run.settings.secret, "user_register",
                                         Json{{"platform", "loadtest"},
                                              {"device_id", DeviceId(_index)},
                                              {"language", "en"},
                                              {"app_version", "0.1.0"}},
                                         NextId());
            }
            Ask("user_register", _registration);
        } else {
            Authenticate();
        }
    }

    // Numbers the requests that may be repeated word for word: the registration takes 1 and the
    // reloads 2, 3 and so on. Authentication uses a fixed -1 and takes no number.
    int NextId() { return _nextId++; }

    // Built afresh for each connection with the current time, unlike the registration and the
    // reload, whose text is kept for sending again.
    void Authenticate() {
        Ask("user_auth",
            Envelope(_run.settings.secret, "user_auth",
                     Json{{"user_id", _userId}, {"access_token", _token}, {"app_version", "0.1.0"}}, -1));
    }

    // One request is outstanding at a time: _kind and _sent describe it, and OnRead judges the
    // next message against them. If the previous write has not been reported done, the text waits
    // in _outgoing for Write's handler to pick up.
    void Ask(const std::string& p_kind, std::string p_text) {
        _kind = p_kind;
        _outgoing = std::move(p_text);
        _sent = Clock::now();
        if (!_writing) {
            Write();
        }
        // Replacing the timer destroys the old one and cancels its wait, so a single time limit is
        // running.
        _answerTimer.emplace(_strand);
        const bool game = _run.settings.retry;
        _answerTimer->expires_after(game ? Clock::duration(GAME_ANSWER_TIMEOUT) : std::chrono::seconds(10));
        _answerTimer->async_wait([self = shared_from_this(), kind = p_kind, link = _link,
                                  game](const beast::error_code& p_ec) {
            if (!p_ec && link == self->_link) {
                const std::string what = kind + (game ? ": no answer within 4 s" : ": no answer within 10 s");
                // Past the game's patience: an error even though the game would try again.
                if (game) {
                    self->_run.figures.Error(what);
                }
                self->Fail(what);
            }
        });
    }

    // The last write's handler may come after the answer to it: one write at a time.
    void Write() {
        _writing = true;
        // The text is copied because the buffer must stay unchanged until the write completes,
        // while Ask may already replace _outgoing.
        _written = _outgoing;
        _link->ws.text(true);
        _link->ws.async_write(asio::buffer(_written), [self = shared_from_this(), link = _link](
                                                          const beast::error_code& p_ec, std::size_t) {
            if (link != self->_link) {
                return;
            }
            self->_writing = false;
            if (p_ec) {
                return self->Fail("send: " + p_ec.message());
            }
            // If the answer to user_register arrives before this handler runs, Ask has put
            // user_auth into _outgoing but found _writing set. The texts now differ, so it is sent
            // here. This relies on two successive requests never being identical, which their
            // different request names ensure.
            if (self->_outgoing != self->_written) {
                self->Write();
            }
        });
    }

    void Read() {
        _link->ws.async_read(_link->buffer, [self = shared_from_this(),
                                             link = _link](const beast::error_code& p_ec, std::size_t) {
            if (link == self->_link) {
                self->OnRead(p_ec);
            }
        });
    }

    void OnRead(const beast::error_code& p_ec) {
        if (p_ec) {
            // Closing from this side also ends the pending read with an error; that is expected
            // and not counted.
            if (!_closing) {
                Fail("connection lost: " + p_ec.message() +
                     (_link->ws.reason().code ? " (close " + std::to_string(_link->ws.reason().code) + ")"
                                              : ""));
            }
            return;
        }
        const std::string text = beast::buffers_to_string(_link->buffer.data());
        // Reads append to this buffer, so without emptying it the next message would be parsed
        // together with this one.
        _link->buffer.consume(_link->buffer.size());
        if (_answerTimer) {
            _answerTimer->cancel();
        }
        // Parsing without exceptions yields a value that is not an object for malformed text. The
        // response then stays empty and is reported below as an error.
        const Json answer = Json::parse(text, nullptr, false);
        const std::string response =
            answer.is_object() ? answer.value("response", std::string()) : std::string();
        // A reload sent again that the server had answered before the connection went.
        const bool answeredBefore =
            _run.settings.retry && _kind == "user_reload" && response == "already_processed";
        // A successful answer repeats the name of the request. Anything else is a failure, except
        // the two cases --retry allows for.
        if (response != _kind && !answeredBefore) {
            const std::string error =
                answer.is_object() ? answer.value("error", std::string()) : std::string();
            // The game does not know "server_busy": it connects again and repeats itself.
            if (_run.settings.retry && response == "error" && error == "server_busy") {
                // Timed under a name of its own, so quick refusals do not improve the latency
                // shown for the real request.
                _run.figures.Add("server_busy", Clock::now() - _sent);
                return Again(_kind + " answered server_busy");
            }
            // An unexpected answer ends the player's part in the run even with --retry; only
            // FinalLogin makes it connect again.
            _run.figures.Error(_kind + " answered " + (response.empty() ? "with no response" : response) +
                               (error.empty() ? "" : " " + error));
            return Close();
        }
        _run.figures.Add(_kind, Clock::now() - _sent);
        if (_kind == "user_register") {
            _userId = answer.value("user_id", std::int64_t{0});
            _token = answer.value("access_token", std::string());
            {
                std::lock_guard lock(_run.registeredMutex);
                // The insertion fails if the server gave this id to another player already. Only
                // the token's digest is kept, for comparison with what the store holds.
                if (!_run.registered.emplace(_userId, devserver::Protocol::Sha256Hex(_token)).second) {
                    ++_run.doubledIds;
                }
            }
            Read();
            return Authenticate();
        }
        // A final login ends with the answer to user_auth; no reload follows. Clearing _final
        // makes Connect apply the normal end of the run again.
        if (_kind == "user_auth" && _final) {
            _final = false;
            ++_run.finalLogins;
            return Close();
        }
        if (_kind == "user_auth") {
            Read();
            // Made once per round: sent again, it is the same text, as from the game's queue.
            if (_reload.empty()) {
                _reload = Envelope(_run.settings.secret, "user_reload", Json::object(), NextId());
            }
            return Ask("user_reload", _reload);
        }
        // A reload: the round is done.
        _reload.clear();
        if (!_reloaded) {
            _reloaded = true;
            ++_run.firstReloads;
        }
        // Keeps a read pending while the player waits, which is how a lost connection is noticed.
        Read();
        if (_run.settings.reconnect) {
            const auto every = _run.settings.reconnectEvery.count();
            // With the default of 3000 ms this draws from 2250 to 3750 ms, which keeps players
            // from reconnecting in step.
            std::uniform_int_distribution<long> jitter(every * 3 / 4, every * 5 / 4);
            // The same timer serves the start delay, this wait and the pause before a retry.
            // Setting it cancels the wait before, so a connection lost meanwhile replaces the
            // planned reconnect instead of adding a second one.
            _timer.expires_after(std::chrono::milliseconds(jitter(_random)));
            _timer.async_wait([self = shared_from_this()](const beast::error_code& p_ec) {
                if (!p_ec) {
                    self->Reconnect();
                }
            });
        }
    }

    void Reconnect() {
        // Past the end the connection is left open, for Finish or FinalLogin to close.
        if (Clock::now() >= _run.end) {
            return;
        }
        _closing = true;
        if (_run.settings.resume) {
            // By now the server's tickets (sent after the handshake) have been read.
            _session.reset(SSL_get1_session(_link->ws.next_layer().native_handle()));
        }
        _link->ws.async_close(websocket::close_code::normal,
                              [self = shared_from_this(), link = _link](const beast::error_code&) {
                                  --self->_run.open;
                                  self->_connected = false;
                                  self->_closing = false;
                                  // The old connection's last handlers find no link of theirs,
                                  // also when the run is over and no new connection follows.
                                  self->_link.reset();
                                  self->Connect();
                              });
    }

    void Close() {
        // Ends the connection with a proper closing handshake and plans no new one. _closing stays
        // set afterwards, so late errors are ignored and a second call does nothing.
        if (_closing || !_link) {
            return;
        }
        _closing = true;
        _timer.cancel();
        _link->ws.async_close(websocket::close_code::normal,
                              [self = shared_from_this()](const beast::error_code&) {
                                  // FinalLogin may have taken this connection out of the count
                                  // before the closing handshake ended, hence the check.
                                  if (self->_connected) {
                                      --self->_run.open;
                                      self->_connected = false;
                                  }
                              });
    }

public:
    // After the run, from any thread: a login on a new connection (a registration first when
    // none was answered), for players that began.
    void FinalLogin() {
        // Posted to the strand because the members it changes belong to the player's handlers,
        // which run there.
        asio::post(_strand, [self = shared_from_this()] {
            // A player still waiting for its first turn is left out: main has set stopped by now,
            // so its Connect will return at the gate and the number started no longer grows.
            if (!self->_started) {
                return;
            }
            self->_timer.cancel();
            if (self->_answerTimer) {
                self->_answerTimer->cancel();
            }
            if (self->_link) {
                beast::error_code ignored;
                // Closed without a WebSocket closing handshake, so the new login need not wait for
                // the old server. The aborted handlers find the link gone and return.
                beast::get_lowest_layer(self->_link->ws).socket().close(ignored);
                self->_link.reset();
            }
            if (self->_connected) {
                --self->_run.open;
                self->_connected = false;
            }
            self->_final = true;
            self->Connect();
        });
    }

    // At the end of the run, from any thread.
    void Finish() {
        asio::post(_strand, [self = shared_from_this()] {
            self->_timer.cancel();
            if (self->_answerTimer) {
                self->_answerTimer->cancel();
            }
            // A player still in a handshake has no open connection to close; it is dropped when
            // main stops the context.
            if (self->_link && self->_connected && !self->_closing) {
                self->Close();
            }
        });
    }

private:
    // Drops the connection and connects again after a moment, as the game does.
    void Again(const std::string& p_what) {
        _run.figures.Retried(p_what);
        // Silences the handlers that closing the socket below aborts, as they still see the
        // current link until the pause is over. Connect clears the flag.
        _closing = true;
        if (_answerTimer) {
            _answerTimer->cancel();
        }
        if (_connected) {
            --_run.open;
            _connected = false;
        }
        if (_link) {
            beast::error_code ignored;
            beast::get_lowest_layer(_link->ws).socket().close(ignored);
        }
        // A random pause spreads out players that lost the same server at the same moment.
        std::uniform_int_distribution<int> pause(250, 750);
        _timer.expires_after(std::chrono::milliseconds(pause(_random)));
        _timer.async_wait([self = shared_from_this()](const beast::error_code& p_ec) {
            if (!p_ec) {
                self->_link.reset();
                self->Connect();
            }
        });
    }

    void Fail(const std::string& p_what) {
        // Several operations can fail over the same broken connection; the first one counts and
        // the others end here.
        if (_closing) {
            return;
        }
        if (_run.settings.retry) {
            // Only the part before the colon is kept, so faults group by stage: "connect:
            // Connection refused" is counted as "connect".
            return Again(p_what.substr(0, p_what.find(':')));
        }
        // Without --retry the first failure is final for this player: it is counted once and no
        // new connection is planned.
        _run.figures.Error(p_what);
        _closing = true;
        if (_answerTimer) {
            _answerTimer->cancel();
        }
        _timer.cancel();
        if (_connected) {
            --_run.open;
            _connected = false;
        }
        beast::error_code ignored;
        beast::get_lowest_layer(_link->ws).socket().close(ignored);
    }

    Run& _run;
    int _index;
    asio::strand<asio::io_context::executor_type> _strand;
    asio::steady_timer _timer;
    std::optional<asio::steady_timer> _answerTimer;
    // One connection; handlers of an earlier one find it replaced and stop.
    struct Link {
        // Building the stream on the strand makes its handlers run there, one at a time, so the
        // player's members need no lock. Each handler also holds the link, which keeps stream and
        // buffer alive until the last one has run.
        Link(asio::strand<asio::io_context::executor_type>& p_strand, ssl::context& p_tls)
            : ws(p_strand, p_tls) {}
        websocket::stream<beast::ssl_stream<beast::tcp_stream>> ws;
        beast::flat_buffer buffer;
    };
    std::shared_ptr<Link> _link;
    struct SessionFree {
        void operator()(SSL_SESSION* p_session) const { SSL_SESSION_free(p_session); }
    };
    std::unique_ptr<SSL_SESSION, SessionFree> _session; // with --resume, for the next connection
    std::minstd_rand _random;
    std::string _kind;
    // The newest request, whereas _written is the one handed to the socket; they differ while a
    // request waits for the write before it.
    std::string _outgoing;
    std::string _written;
    bool _writing = false;
    // Empty until a registration has been answered, which is how Opened chooses between
    // registering and authenticating.
    std::string _token;
    std::int64_t _userId = 0;
    int _nextId = 1;
    Clock::time_point _began;
    Clock::time_point _sent;
    bool _connected = false;
    // Set when this side gives the connection up, so that the errors that follow are not taken for
    // failures.
    bool _closing = false;
    bool _reloaded = false;
    bool _started = false;
    bool _final = false;
    std::string _registration;
    std::string _reload;
};

// Reads the resident memory from Linux's /proc. The conversion skips the blanks after "VmRSS:" and
// stops before the unit. The result is -1 when the process is gone or shows no such line.
std::int64_t ResidentKiB(int p_pid) {
    std::ifstream status("/proc/" + std::to_string(p_pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::stoll(line.substr(6));
        }
    }
    return -1;
}

std::vector<int> Pids(const std::string& p_text) {
    std::vector<int> values;
    std::stringstream stream(p_text);
    std::string item;
    while (std::getline(stream, item, ',')) {
        values.push_back(std::stoi(item));
    }
    return values;
}

std::string ReadSecret(const std::string& p_config) {
    // An environment variable that is set but empty counts as not set, and the file is read.
    if (const char* secret = std::getenv("FIVEFOLD_SIGNING_SECRET"); secret != nullptr && *secret != '\0') {
        return secret;
    }
    std::ifstream file(p_config);
    const auto settings = nlohmann::json::parse(file, nullptr, false);
    // A missing or malformed file gives a value that is not an object and ends up here as well.
    // The key is tested first because indexing a constant JSON object with an absent key is
    // undefined.
    if (!settings.is_object() || !settings.contains("FIVEFOLD_SIGNING_SECRET") ||
        !settings["FIVEFOLD_SIGNING_SECRET"].is_string()) {
        throw std::runtime_error("no FIVEFOLD_SIGNING_SECRET in the environment or in " + p_config);
    }
    return settings["FIVEFOLD_SIGNING_SECRET"].get<std::string>();
}

} // namespace

// Sets up, starts the network threads, waits, winds down and only then reports. Returns 0 when all
// checks held, 1 when one did not and 2 when an exception, such as a wrong option, ended the
// program.
int main(int argc, char** argv) {
    try {
        Run run;
        Settings& settings = run.settings;
        std::string config = FIVEFOLD_LOADTEST_DEFAULT_CONFIG;
        for (int i = 1; i < argc; ++i) {
            const std::string option = argv[i];
            // Takes the next argument and moves the loop on past it, so a branch must call it no
            // more than once.
            const auto value = [&]() -> const char* {
                if (i + 1 >= argc) {
                    throw std::runtime_error(option + " needs a value");
                }
                return argv[++i];
            };
            if (option == "--help" || option == "-h") {
                std::cout << USAGE;
                return 0;
            } else if (option == "--ports") {
                settings.ports = Ports(value());
            } else if (option == "--ports-file") {
                settings.portsFile = value();
            } else if (option == "--end-when-in") {
                settings.endWhenIn = true;
            } else if (option == "--ca") {
                settings.ca = value();
            } else if (option == "--config") {
                config = value();
            } else if (option == "--players") {
                settings.players = devserver::WholeNumber(option, value(), 1, 50000);
            } else if (option == "--connect-rate") {
                settings.connectRate = devserver::WholeNumber(option, value(), 1, 100000);
            } else if (option == "--duration") {
                settings.duration = std::chrono::seconds(devserver::WholeNumber(option, value(), 1, 3600));
            } else if (option == "--mode") {
                const std::string mode = value();
                if (mode != "idle" && mode != "reconnect") {
                    throw std::runtime_error("--mode is idle or reconnect");
                }
                settings.reconnect = mode == "reconnect";
            } else if (option == "--reconnect-ms") {
                settings.reconnectEvery =
                    std::chrono::milliseconds(devserver::WholeNumber(option, value(), 100, 3600000));
            } else if (option == "--sources") {
                settings.sources = devserver::WholeNumber(option, value(), 1, 250);
            } else if (option == "--threads") {
                settings.threads = devserver::WholeNumber(option, value(), 1, 64);
            } else if (option == "--store") {
                settings.store = value();
            } else if (option == "--pids") {
                settings.pids = Pids(value());
            } else if (option == "--hold-s") {
                settings.hold = std::chrono::seconds(devserver::WholeNumber(option, value(), 0, 3600));
            } else if (option == "--resume") {
                settings.resume = true;
            } else if (option == "--retry") {
                settings.retry = true;
            } else if (option == "--final-login") {
                settings.finalLogin = true;
            } else {
                throw std::runtime_error("unknown option " + option + " (see --help)");
            }
        }
        if ((settings.ports.empty() && settings.portsFile.empty()) || settings.ca.empty()) {
            throw std::runtime_error("--ports or --ports-file, and --ca, are needed (see --help)");
        }
        if (settings.sources == 0) {
            // One source per 200 players, rounded up: 1000 players give 1199 / 200 = 5 addresses,
            // and 50000 give 250, the upper limit.
            settings.sources = std::min(250, std::max(1, (settings.players + 199) / 200));
        }
        settings.secret = ReadSecret(config);
        rlimit files{};
        if (getrlimit(RLIMIT_NOFILE, &files) == 0) {
            // Each connection needs a file descriptor, so the soft limit is raised to the hard
            // one, which needs no privileges. A failure is not reported here.
            files.rlim_cur = files.rlim_max;
            setrlimit(RLIMIT_NOFILE, &files);
        }
        std::signal(SIGTERM, [](int) { g_stop = 1; });
        run.tls.load_verify_file(settings.ca);
        run.tls.set_verify_mode(ssl::verify_peer);
        // Offered as the game offers them.
        if (SSL_CTX_set1_groups_list(run.tls.native_handle(), devserver::TLS_KEY_EXCHANGE_GROUPS) != 1) {
            throw std::runtime_error("cannot set the TLS key exchange groups");
        }

        std::vector<std::int64_t> rssBefore;
        for (const int pid : settings.pids) {
            rssBefore.push_back(ResidentKiB(pid));
        }
        run.start = Clock::now();
        run.end = run.start + settings.duration;
        std::vector<std::shared_ptr<Player>> players;
        for (int i = 0; i < settings.players; ++i) {
            players.push_back(std::make_shared<Player>(run, i));
            // Player i starts i / rate seconds in: at 500 per second, player 1000 begins after 2
            // s. With 50000 players and the default 30 s, only the first 15000 would begin in
            // time, and the run would fail.
            players.back()->Begin(std::chrono::duration_cast<Clock::duration>(
                std::chrono::duration<double>(static_cast<double>(i) / settings.connectRate)));
        }
        // Keeps the threads in run() even when no player has anything pending; without it they
        // could return before the final logins are posted.
        auto work = asio::make_work_guard(run.context);
        std::vector<std::thread> threads;
        for (int i = 0; i < settings.threads; ++i) {
            threads.emplace_back([&run] { run.context.run(); });
        }

        // Memory once every player is in and has settled.
        std::vector<std::int64_t> rssAfter;
        int openAtMeasure = 0;
        while (Clock::now() < run.end && g_stop == 0 &&
               !(settings.endWhenIn && run.firstReloads >= settings.players)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            // A player that failed adds an error instead of a reload, so failures do not hold up
            // the memory reading. It is taken once, as rssAfter is no longer empty after that.
            if (rssAfter.empty() && !settings.pids.empty() &&
                run.firstReloads + run.figures.Errors() >= settings.players) {
                std::this_thread::sleep_for(settings.hold);
                openAtMeasure = run.open;
                for (const int pid : settings.pids) {
                    rssAfter.push_back(ResidentKiB(pid));
                }
            }
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - run.start).count();
        if (settings.finalLogin) {
            // Not atomic, so it must be set before the calls below: posting to the strands makes
            // the value visible to the players that read it there.
            run.finalEnd = Clock::now() + FINAL_LOGIN_TIME;
            run.stopped = true;
            for (const auto& player : players) {
                player->FinalLogin();
            }
            while (run.finalLogins < run.started && Clock::now() < run.finalEnd) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        }
        run.stopped = true;
        for (const auto& player : players) {
            player->Finish();
        }
        work.reset();
        // Closing handshakes get a few seconds, then whatever is left is dropped.
        const auto stop = Clock::now() + std::chrono::seconds(5);
        // Players still connecting are not in this count and are not waited for.
        while (run.open > 0 && Clock::now() < stop) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        // Pending handlers are discarded. Once the threads are joined nothing else touches the
        // run's data, so main reads it below without locks.
        run.context.stop();
        for (auto& thread : threads) {
            thread.join();
        }
        players.clear();

        std::cout << "fivefold-loadtest: " << settings.players << " players over "
                  << CurrentPorts(settings).size() << " servers, "
                  << (settings.reconnect
                          ? "reconnecting every ~" + std::to_string(settings.reconnectEvery.count()) + " ms"
                          : std::string("idle"))
                  << ", " << seconds << " s\n";
        std::cout.setf(std::ios::fixed);
        std::cout.precision(1);
        std::cout << "  connections: " << run.connections << " ("
                  << static_cast<double>(run.connections) / seconds << "/s)"
                  << (settings.resume ? ", " + std::to_string(run.resumed.load()) + " resumed TLS sessions"
                                      : "")
                  << "\n";
        run.figures.Report(std::cout);
        // Stopped early, the players that had not begun yet do not count.
        const int expected = g_stop != 0 ? run.started.load() : settings.players;
        bool ok = run.figures.Errors() == 0 && run.doubledIds == 0;
        if (settings.finalLogin) {
            std::cout << "  final logins: " << run.finalLogins << " of " << run.started << " players\n";
            // Every player has to have begun as well; otherwise a run too short for its ramp-up
            // would pass on the few that did.
            ok = ok && run.finalLogins == run.started && run.started == expected;
        } else {
            ok = ok && run.firstReloads == expected;
            if (run.firstReloads != expected) {
                std::cout << "  only " << run.firstReloads << " of " << expected << " players got through\n";
            }
        }
        for (std::size_t i = 0; i < rssAfter.size(); ++i) {
            // Assumes the open connections are spread evenly over the listed processes. With 1000
            // open and 4 processes, each is taken to hold 250, and growth of 16000 KiB is shown as
            // 64.00 KiB each.
            const double perServer =
                static_cast<double>(openAtMeasure) / static_cast<double>(settings.pids.size());
            std::cout << "  memory of server " << settings.pids[i] << ": " << rssBefore[i] / 1024
                      << " MiB before, " << rssAfter[i] / 1024 << " MiB with about "
                      << static_cast<int>(perServer) << " connections open: "
                      << (static_cast<double>(rssAfter[i] - rssBefore[i]) / perServer) << " KiB each\n";
        }
        if (!settings.store.empty()) {
            const auto users = devserver::MakeStoreFactory(settings.store, {})()->ListUsers();
            std::size_t matched = 0;
            std::map<std::string, int> accounts;
            for (const auto& user : users) {
                const auto found = run.registered.find(user.id);
                // A user matches when its id was handed out in this run and the stored digest is
                // that of the token the player received.
                matched += found != run.registered.end() && found->second == user.tokenHash ? 1 : 0;
                ++accounts[user.deviceId];
            }
            int doubledDevices = 0;
            for (int i = 0; i < settings.players; ++i) {
                doubledDevices += accounts[DeviceId(i)] > 1 ? 1 : 0;
            }
            // The weaker result asks that each answered registration is stored and no player has
            // two accounts. The stronger one also asks for no further users, so accounts already
            // in the store before the run make it fail.
            const bool answeredOnce = matched == run.registered.size() && doubledDevices == 0;
            const bool exact = answeredOnce && users.size() == run.registered.size();
            std::cout << "  store: " << users.size() << " users for " << run.registered.size()
                      << " registrations, doubled ids " << run.doubledIds
                      << ", players with more than one account " << doubledDevices << ": "
                      << (exact          ? "each registered player once"
                          : answeredOnce ? "each answered player once"
                                         : "MISMATCH");
            // A registration stored whose answer was lost, and not sent again before the end:
            // the player has that one account but never learnt it.
            if (answeredOnce && !exact) {
                std::cout << ", " << users.size() - matched << " stored whose answer never arrived";
            }
            std::cout << "\n";
            // With --retry a registration may be stored while its answer is lost: 101 users for
            // 100 answers, all 100 matched, still passes. Without it the numbers must agree
            // exactly.
            ok = ok && (settings.retry ? answeredOnce : exact);
        }
        return ok ? 0 : 1;
    } catch (const std::exception& p_error) {
        std::cerr << "fivefold-loadtest: " << p_error.what() << std::endl;
        return 2;
    }
}
