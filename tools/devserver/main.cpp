// fivefold-devserver: the development game server, so the whole game runs on one machine.
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <pthread.h>
#include <string>

#include "DevServer.h"

namespace {

constexpr const char* USAGE = R"(Usage: fivefold-devserver [options]

  --port N             port to listen on (default 8443)
  --bind ADDRESS       address to listen on (default 127.0.0.1)
  --data-dir DIR       users, certificate and key (default $XDG_DATA_HOME/fivefold-devserver,
                       else ~/.local/share/fivefold-devserver); the game trusts DIR/ca.pem
  --config FILE        settings file holding FIVEFOLD_SIGNING_SECRET (default: the game's
                       development settings); the environment variable of that name wins
Faults, for tests:
  --answer-delay-ms N  answer each request N milliseconds late
  --never-answer       read requests and never answer
  --close-after N      close each connection after N answers
  --malformed          cut every answer in half
  --drop-mid-message   drop the connection half-way through the first answer
  --flood N            send every answer N times
)";

std::filesystem::path DefaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && *xdg == '/') {
        return std::filesystem::path(xdg) / "fivefold-devserver";
    }
    const char* home = std::getenv("HOME");
    if (home == nullptr || *home == '\0') {
        throw std::runtime_error("no HOME folder; pass --data-dir");
    }
    return std::filesystem::path(home) / ".local/share/fivefold-devserver";
}

std::string ReadSecret(const std::filesystem::path& p_config) {
    if (const char* secret = std::getenv("FIVEFOLD_SIGNING_SECRET"); secret != nullptr && *secret != '\0') {
        return secret;
    }
    std::ifstream file(p_config);
    if (!file) {
        throw std::runtime_error("cannot read " + p_config.string() +
                                 " and FIVEFOLD_SIGNING_SECRET is not set");
    }
    const auto settings = nlohmann::json::parse(file, nullptr, false);
    if (!settings.is_object() || !settings.contains("FIVEFOLD_SIGNING_SECRET") ||
        !settings["FIVEFOLD_SIGNING_SECRET"].is_string() ||
        settings["FIVEFOLD_SIGNING_SECRET"].get<std::string>().empty()) {
        throw std::runtime_error(p_config.string() + " holds no FIVEFOLD_SIGNING_SECRET text");
    }
    return settings["FIVEFOLD_SIGNING_SECRET"].get<std::string>();
}

int Number(const std::string& p_option, const char* p_value, int p_min, int p_max) {
    try {
        std::size_t used = 0;
        const int value = std::stoi(p_value, &used);
        if (used == std::string(p_value).size() && value >= p_min && value <= p_max) {
            return value;
        }
    } catch (const std::exception&) {
    }
    throw std::runtime_error(p_option + " needs a whole number from " + std::to_string(p_min) + " to " +
                             std::to_string(p_max));
}

} // namespace

int main(int argc, char** argv) {
    try {
        devserver::DevServerOptions options;
        std::filesystem::path config = FIVEFOLD_DEVSERVER_DEFAULT_CONFIG;
        for (int i = 1; i < argc; ++i) {
            const std::string option = argv[i];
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
                options.port = static_cast<std::uint16_t>(Number(option, value(), 1, 65535));
            } else if (option == "--bind") {
                options.bindAddress = value();
            } else if (option == "--data-dir") {
                options.dataDir = value();
            } else if (option == "--config") {
                config = value();
            } else if (option == "--answer-delay-ms") {
                options.faults.answerDelay = std::chrono::milliseconds(Number(option, value(), 0, 3600000));
            } else if (option == "--never-answer") {
                options.faults.neverAnswer = true;
            } else if (option == "--close-after") {
                options.faults.closeAfter = Number(option, value(), 0, 1000000);
            } else if (option == "--malformed") {
                options.faults.malformed = true;
            } else if (option == "--drop-mid-message") {
                options.faults.dropMidMessage = true;
            } else if (option == "--flood") {
                options.faults.flood = Number(option, value(), 1, 1000000);
            } else {
                throw std::runtime_error("unknown option " + option + " (see --help)");
            }
        }
        if (options.dataDir.empty()) {
            options.dataDir = DefaultDataDir();
        }
        options.secret = ReadSecret(config);
        options.log = [](const std::string& p_line) { std::cout << p_line << std::endl; };

        // Signals are taken by this thread alone; the server thread inherits the mask.
        sigset_t signals;
        sigemptyset(&signals);
        sigaddset(&signals, SIGINT);
        sigaddset(&signals, SIGTERM);
        pthread_sigmask(SIG_BLOCK, &signals, nullptr);

        devserver::DevServer server(options);
        server.Start();
        int received = 0;
        sigwait(&signals, &received);
        std::cout << "[DevServer] stopping" << std::endl;
        server.Stop();
        return 0;
    } catch (const std::exception& p_error) {
        std::cerr << "fivefold-devserver: " << p_error.what() << std::endl;
        return 1;
    }
}
