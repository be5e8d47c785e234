// fivefold-devserver: the game server; with no options, the development server of the play command.
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <pthread.h>
#include <string>
#include <sys/resource.h>
#include <vector>

#include "CommandLine.h"
#include "DevServer.h"
#include "WebFiles.h"

namespace {

// Starts the game server from its command line and keeps it running until a signal ends it. main
// first reads the options into one DevServerOptions, then fills what they left open from the
// settings file that ReadSettings parses, so a command-line value wins over the file's. Only then
// does it block the signals, raise the file limit and start the server, in that order, and wait
// for signals on its own thread. Failures on the way are thrown and end in the one handler at the
// bottom of main. The defaults and ranges in this text are plain words: change them together with
// the option branches in main.
constexpr const char* USAGE = R"(Usage: fivefold-devserver [options]

The game server. With no options it is the development server of the play command: one
process, users in SQLite, a self-signed certificate in its data folder.

  --port N                 port to listen on (default 8443; 0 picks a free one, see the log)
  --bind ADDRESS           address to listen on (default 127.0.0.1; 0.0.0.0 for all)
  --data-dir DIR           certificate, key and the default SQLite store (default
                           $XDG_DATA_HOME/fivefold-devserver, else ~/.local/share/fivefold-devserver);
                           the game trusts DIR/ca.pem in development
  --config FILE            settings file (JSON) holding FIVEFOLD_SIGNING_SECRET (default: the
                           game's development settings), where the environment variable of that
                           name wins, and optionally FIVEFOLD_ALLOWED_ORIGINS and FIVEFOLD_WEB_ROOT
                           (the options below; given on the command line, those win)
Browsers:
  --allow-origin ORIGIN    a page of ORIGIN (https://game.example.org, http://localhost:8080)
                           may connect; more than one: repeat it or separate them by commas.
                           An upgrade whose Origin header names another is refused with 403;
                           one without Origin (the game) is served. Default: none
  --web-root DIR           serve the browser build in DIR (GET and HEAD, .gz siblings when the
                           browser takes gzip) on the same port; its pages' own origin
                           (https://HOST:PORT as the browser reached it) may then connect
Store:
  --store sqlite:PATH      users in one SQLite file (default sqlite:DIR/users.sqlite3)
  --store postgresql://... users in PostgreSQL, shared by any number of servers; a password is
                           best given in PGPASSWORD or ~/.pgpass rather than on the command line
  --store-connections N    store connections of this server (default 8)
  --store-queue N          store work waiting for a connection at most (default 4096)
  --store-timeout-ms N     a request waits this long for the store, then is answered with the
                           error "server_busy" (default 2000; keep it below the game's 4 s)
  --keep-answered-days N   answered requests are remembered this long (default 7)
TLS:
  --cert FILE              certificate chain (PEM) for production; needs --key
  --key FILE               its private key (PEM); without both, a self-signed development pair
Limits:
  --threads N              network threads (default 2)
  --max-message N          largest message in bytes (default 65536); larger ones close with 1009
  --tls-timeout-ms N       TLS handshake time-out (default 10000)
  --ws-timeout-ms N        WebSocket upgrade time-out (default 10000)
  --idle-timeout-s N       close a connection silent this long, pings included (default 120; 0 off)
  --max-connections N      open connections at most (default 20000; 0 off)
  --max-per-address N      open connections per client address at most (default 256; 0 off)
  --max-handshakes N       connections in their TLS or WebSocket handshake at once, per
                           network thread; more wait to be accepted (default 4; 0 off)
  --rate N                 requests per second per connection (default 20; 0 off); more wait
  --burst N                requests a connection may send at once above the rate (default 64)
  --max-waiting N          requests waiting on one connection; more close it with 1008 (default 256)
Operations:
  --counters-s N           log the counters every N seconds (default 60; 0 off); SIGUSR1 logs
                           them at once
  --quiet                  no log line per registration and authentication
  --drain-timeout-s N      on SIGTERM: stop accepting, answer what is in flight, close every
                           connection with 1001, and give up waiting after N s (default 10)
  --drain-notice-s N       on SIGTERM, first answer /health with 503 for N s while still
                           accepting and serving, so that a load balancer checking /health
                           stops sending players here before they are closed (default 0);
                           a second SIGTERM ends the notice
  GET https://HOST:PORT/health answers 200 "ok" while the store answers and the server is
                           not draining, else 503
Faults, for tests:
  --answer-delay-ms N      answer each request N milliseconds late
  --never-answer           read requests and never answer
  --close-after N          close each connection after N answers
  --malformed              cut every answer in half
  --drop-mid-message       drop the connection half-way through the first answer
  --flood N                send every answer N times
)";

// Called only when no --data-dir was given, so a machine without HOME can still run the server by
// naming a folder. The folder is not created here, only named.
std::filesystem::path DefaultDataDir() {
    // An XDG_DATA_HOME that is empty or relative is passed over and HOME decides instead: with
    // "data" the first character is no slash, so the result is under HOME rather than under
    // whatever folder the server was started in.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && *xdg == '/') {
        return std::filesystem::path(xdg) / "fivefold-devserver";
    }
    const char* home = std::getenv("HOME");
    if (home == nullptr || *home == '\0') {
        throw std::runtime_error("no HOME folder; pass --data-dir");
    }
    return std::filesystem::path(home) / ".local/share/fivefold-devserver";
}

// What the settings file gives; the secret from the environment when it is set there.
struct FileSettings {
    std::string secret;
    std::optional<std::vector<std::string>> allowedOrigins;
    std::optional<std::filesystem::path> webRoot;
};

// Takes the secret from the environment first and from the file second; the other settings come
// from the file alone. With the secret in the environment the file may be missing, but a file that
// can be opened must still hold a valid JSON object. Throws std::runtime_error naming the file
// when something is wrong, and never returns with an empty secret.
FileSettings ReadSettings(const std::filesystem::path& p_config) {
    FileSettings read;
    // A variable set to nothing counts as not set, so the file is then asked for the secret.
    if (const char* secret = std::getenv("FIVEFOLD_SIGNING_SECRET"); secret != nullptr && *secret != '\0') {
        read.secret = secret;
    }
    std::ifstream file(p_config);
    if (!file) {
        if (read.secret.empty()) {
            throw std::runtime_error("cannot read " + p_config.string() +
                                     " and FIVEFOLD_SIGNING_SECRET is not set");
        }
        return read;
    }
    // The false turns off the parser's exceptions: broken or empty text gives a discarded value,
    // which is no object, so the check below reports it together with valid JSON of another kind,
    // such as a list.
    const auto settings = nlohmann::json::parse(file, nullptr, false);
    if (!settings.is_object()) {
        throw std::runtime_error(p_config.string() + " holds no JSON object");
    }
    if (read.secret.empty()) {
        const auto secret = settings.find("FIVEFOLD_SIGNING_SECRET");
        if (secret == settings.end() || !secret->is_string() || secret->get<std::string>().empty()) {
            throw std::runtime_error(p_config.string() + " holds no FIVEFOLD_SIGNING_SECRET text");
        }
        read.secret = secret->get<std::string>();
    }
    if (const auto origins = settings.find("FIVEFOLD_ALLOWED_ORIGINS"); origins != settings.end()) {
        const auto where = " (FIVEFOLD_ALLOWED_ORIGINS in " + p_config.string() + ")";
        std::vector<std::string> list;
        // Both forms end in normalised origins. One text may hold several, split by ParseOrigins;
        // in a list each element goes to NormalizeOrigin as a single origin and is not split. The
        // throws for a wrong type use std::invalid_argument like those two functions, so that one
        // handler adds the setting and the file to every message.
        try {
            if (origins->is_string()) {
                list = devserver::ParseOrigins(origins->get<std::string>());
            } else if (origins->is_array()) {
                for (const auto& origin : *origins) {
                    if (!origin.is_string()) {
                        throw std::invalid_argument("a list of origins holds text only");
                    }
                    list.push_back(devserver::NormalizeOrigin(origin.get<std::string>()));
                }
            } else {
                throw std::invalid_argument("origins are a text or a list of texts");
            }
        } catch (const std::invalid_argument& p_error) {
            throw std::runtime_error(p_error.what() + where);
        }
        read.allowedOrigins = std::move(list);
    }
    if (const auto root = settings.find("FIVEFOLD_WEB_ROOT"); root != settings.end()) {
        // An empty name must be refused here: joined to the settings file's folder it would give
        // that folder itself, and the server would take the place where the signing secret lies as
        // its web root.
        if (!root->is_string() || root->get<std::string>().empty()) {
            throw std::runtime_error("FIVEFOLD_WEB_ROOT in " + p_config.string() +
                                     " must be a folder's name");
        }
        // A relative folder is the settings file's neighbour, wherever the server starts.
        read.webRoot = p_config.parent_path() / root->get<std::string>();
    }
    return read;
}

} // namespace

int main(int argc, char** argv) {
    try {
        devserver::DevServerOptions options;
        std::filesystem::path config = FIVEFOLD_DEVSERVER_DEFAULT_CONFIG;
        std::chrono::milliseconds drainTimeout = std::chrono::seconds(10);
        std::chrono::seconds drainNotice{0};
        // Stays empty until the first --allow-origin, which is how the step after the loop knows
        // whether the settings file's list applies.
        std::optional<std::vector<std::string>> allowedOrigins;
        options.countersInterval = std::chrono::seconds(60);
        // Options are taken from left to right. One given twice keeps its last value, except
        // --allow-origin, which collects. --help ends the program where it stands, so a mistake
        // before it is reported instead and whatever follows it is not looked at.
        for (int i = 1; i < argc; ++i) {
            const std::string option = argv[i];
            // Moves i on to the option's value, so the loop's own step then lands on the next
            // option. Call it once per option. The next argument is taken as it is, even when it
            // looks like an option: "--bind --quiet" makes "--quiet" the address.
            const auto value = [&]() -> const char* {
                if (i + 1 >= argc) {
                    throw std::runtime_error(option + " needs a value");
                }
                return argv[++i];
            };
            if (option == "--help" || option == "-h") {
                std::cout << USAGE;
                return 0;
            } else if (option == "--port") {
                // The bounds are those of a 16-bit number, so a port within them passes the cast
                // unchanged. Keep bounds and target type in step in the other branches that cast
                // too.
                options.port = static_cast<std::uint16_t>(devserver::WholeNumber(option, value(), 0, 65535));
            } else if (option == "--bind") {
                options.bindAddress = value();
            } else if (option == "--data-dir") {
                options.dataDir = value();
            } else if (option == "--config") {
                config = value();
            } else if (option == "--allow-origin") {
                const std::string text = value();
                try {
                    auto origins = devserver::ParseOrigins(text);
                    // A text such as "," splits into no origins at all. Refusing it keeps a given
                    // --allow-origin from replacing the settings file's list with an empty one.
                    if (origins.empty()) {
                        throw std::invalid_argument("no origin given");
                    }
                    if (!allowedOrigins) {
                        allowedOrigins.emplace();
                    }
                    allowedOrigins->insert(allowedOrigins->end(), origins.begin(), origins.end());
                } catch (const std::invalid_argument& p_error) {
                    throw std::runtime_error("--allow-origin: " + std::string(p_error.what()));
                }
            } else if (option == "--web-root") {
                options.webRoot = value();
            } else if (option == "--store") {
                options.store = value();
            } else if (option == "--store-connections") {
                options.storeConnections = devserver::WholeNumber(option, value(), 1, 256);
            } else if (option == "--store-queue") {
                options.storeQueue =
                    static_cast<std::size_t>(devserver::WholeNumber(option, value(), 1, 1000000));
            } else if (option == "--store-timeout-ms") {
                options.storeTimeout =
                    std::chrono::milliseconds(devserver::WholeNumber(option, value(), 10, 600000));
            } else if (option == "--keep-answered-days") {
                // Days are turned into hours, since the multiplication keeps the unit: 7 gives 168
                // hours.
                options.limits.keepAnswered =
                    std::chrono::hours(24) * devserver::WholeNumber(option, value(), 1, 3650);
            } else if (option == "--cert") {
                options.certificateFile = value();
            } else if (option == "--key") {
                options.keyFile = value();
            } else if (option == "--threads") {
                options.threads = devserver::WholeNumber(option, value(), 1, 256);
            } else if (option == "--max-message") {
                options.limits.maxMessageBytes =
                    static_cast<std::size_t>(devserver::WholeNumber(option, value(), 1024, 16 << 20));
            } else if (option == "--tls-timeout-ms") {
                options.limits.tlsHandshakeTimeout =
                    std::chrono::milliseconds(devserver::WholeNumber(option, value(), 100, 600000));
            } else if (option == "--ws-timeout-ms") {
                options.limits.webSocketHandshakeTimeout =
                    std::chrono::milliseconds(devserver::WholeNumber(option, value(), 100, 600000));
            } else if (option == "--idle-timeout-s") {
                options.limits.idleTimeout =
                    std::chrono::seconds(devserver::WholeNumber(option, value(), 0, 86400));
            } else if (option == "--max-connections") {
                options.limits.maxConnections =
                    static_cast<std::size_t>(devserver::WholeNumber(option, value(), 0, 10000000));
            } else if (option == "--max-per-address") {
                options.limits.maxConnectionsPerAddress =
                    static_cast<std::size_t>(devserver::WholeNumber(option, value(), 0, 10000000));
            } else if (option == "--max-handshakes") {
                options.limits.maxHandshakesPerThread =
                    static_cast<std::size_t>(devserver::WholeNumber(option, value(), 0, 10000000));
            } else if (option == "--rate") {
                options.limits.requestsPerSecond = devserver::WholeNumber(option, value(), 0, 1000000);
            } else if (option == "--burst") {
                options.limits.requestBurst = devserver::WholeNumber(option, value(), 1, 1000000);
            } else if (option == "--max-waiting") {
                options.limits.maxPendingRequests =
                    static_cast<std::size_t>(devserver::WholeNumber(option, value(), 1, 1000000));
            } else if (option == "--counters-s") {
                options.countersInterval =
                    std::chrono::seconds(devserver::WholeNumber(option, value(), 0, 86400));
            } else if (option == "--quiet") {
                options.logRequests = false;
            } else if (option == "--drain-timeout-s") {
                // Kept out of the options because the server learns it only at the end, as the
                // argument of Drain.
                drainTimeout = std::chrono::seconds(devserver::WholeNumber(option, value(), 0, 3600));
            } else if (option == "--drain-notice-s") {
                drainNotice = std::chrono::seconds(devserver::WholeNumber(option, value(), 0, 3600));
            } else if (option == "--answer-delay-ms") {
                options.faults.answerDelay =
                    std::chrono::milliseconds(devserver::WholeNumber(option, value(), 0, 3600000));
            } else if (option == "--never-answer") {
                options.faults.neverAnswer = true;
            } else if (option == "--close-after") {
                options.faults.closeAfter = devserver::WholeNumber(option, value(), 0, 1000000);
            } else if (option == "--malformed") {
                options.faults.malformed = true;
            } else if (option == "--drop-mid-message") {
                options.faults.dropMidMessage = true;
            } else if (option == "--flood") {
                options.faults.flood = devserver::WholeNumber(option, value(), 1, 1000000);
            } else {
                throw std::runtime_error("unknown option " + option + " (see --help)");
            }
        }
        // Has to wait until the whole command line is read, as --data-dir may come last; the same
        // holds for --config and the settings below.
        if (options.dataDir.empty()) {
            options.dataDir = DefaultDataDir();
        }
        FileSettings settings = ReadSettings(config);
        options.secret = std::move(settings.secret);
        // The lists are not merged: with one origin in the file and another on the command line,
        // only the latter may connect. Without either the list is empty.
        options.allowedOrigins =
            allowedOrigins ? *allowedOrigins : settings.allowedOrigins.value_or(std::vector<std::string>{});
        // A folder from the command line is handed on as typed, while the file's has already been
        // joined to the settings file's folder.
        if (options.webRoot.empty() && settings.webRoot) {
            options.webRoot = *settings.webRoot;
        }
        // Lines from several threads are written whole.
        options.log = [](const std::string& p_line) {
            static std::mutex mutex;
            std::lock_guard lock(mutex);
            std::cout << p_line << '\n' << std::flush;
        };

        // Signals are taken by this thread alone; the server thread inherits the mask.
        sigset_t signals;
        sigemptyset(&signals);
        sigaddset(&signals, SIGINT);
        sigaddset(&signals, SIGTERM);
        sigaddset(&signals, SIGUSR1);
        // Must come before the server starts its threads: a thread made earlier would leave these
        // signals open, and their default action ends the process without draining. Once blocked,
        // a signal that arrives during start-up stays pending until sigwait below takes it.
        pthread_sigmask(SIG_BLOCK, &signals, nullptr);

        // Every connection is a file handle: take all the system allows.
        rlimit files{};
        // Raises the soft limit to the hard one, for example from 1024 to 524288, which needs no
        // special rights. A failure is not fatal: the server then runs with the limit it has.
        if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
            files.rlim_cur = files.rlim_max;
            setrlimit(RLIMIT_NOFILE, &files);
        }

        devserver::DevServer server(options);
        server.Start();
        // Only SIGUSR1 brings the loop round again; SIGTERM and SIGINT each run their shutdown
        // once and leave main.
        while (true) {
            int received = 0;
            sigwait(&signals, &received);
            if (received == SIGUSR1) {
                server.LogCounters();
                continue;
            }
            if (received == SIGTERM) {
                std::cout << "[DevServer] draining" << std::endl;
                // Comes before the notice so that /health already answers 503 while it runs. With
                // the default notice of 0 the loop below is not entered and draining follows at
                // once.
                server.LeaveRotation();
                // Still serving while the notice lasts; a second SIGTERM drains now, SIGINT stops.
                const auto until = std::chrono::steady_clock::now() + drainNotice;
                bool interrupted = false;
                bool now = false;
                while (!interrupted && !now && std::chrono::steady_clock::now() < until) {
                    const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(
                        until - std::chrono::steady_clock::now());
                    // Splits the nanoseconds into whole seconds and a rest below one second, as
                    // timespec requires: 2500000000 becomes 2 s and 500000000 ns.
                    timespec wait{static_cast<time_t>(left.count() / 1000000000),
                                  static_cast<long>(left.count() % 1000000000)};
                    // Gives the signal's number, or -1 when the time is up. That matches none of
                    // the cases below, and the loop's own condition then ends the notice.
                    const int got = sigtimedwait(&signals, nullptr, &wait);
                    if (got == SIGUSR1) {
                        server.LogCounters();
                    } else if (got == SIGINT) {
                        interrupted = true;
                    } else if (got == SIGTERM) {
                        now = true;
                    }
                }
                if (interrupted) {
                    std::cout << "[DevServer] stopping" << std::endl;
                    server.Stop();
                } else {
                    // The time-out starts only now, after the notice. Whatever supervises the
                    // process must therefore allow for both: a notice of 30 s and a time-out of 10
                    // s can take about 40 s from SIGTERM to exit.
                    server.Drain(drainTimeout);
                }
            } else {
                // SIGINT is the signal left over here; it skips both the notice and the draining.
                std::cout << "[DevServer] stopping" << std::endl;
                server.Stop();
            }
            // Logged after the server has stopped or drained, so that the last counters include
            // what happened during the shutdown.
            server.LogCounters();
            return 0;
        }
    } catch (const std::exception& p_error) {
        // Wrong options, unusable settings and exceptions from building or starting the server all
        // arrive here, giving one line on the error output and exit code 1; a shutdown by signal
        // returns 0.
        std::cerr << "fivefold-devserver: " << p_error.what() << std::endl;
        return 1;
    }
}
