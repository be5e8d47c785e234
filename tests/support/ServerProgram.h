#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/ChildProcess.h"

namespace fivefold_test {

// The game server's program on a loopback port the kernel chose (it is given port 0 and says
// which one it got), its output in p_log (written anew). Killed and reaped when the object goes, if still
// running; declare it after the folders it uses.
class ServerProgram : public ChildProcess {
public:
    ServerProgram(const std::filesystem::path& p_program, const std::filesystem::path& p_dataDir,
                  const std::filesystem::path& p_log, const std::vector<std::string>& p_options = {},
                  std::vector<std::string> p_environment = {})
        : ChildProcess(MakeLaunch(p_program, p_dataDir, p_log, p_options, std::move(p_environment))) {
        const auto port = AwaitPort("listening on wss://127.0.0.1:");
        if (!port) {
            throw std::runtime_error("the game server did not start: " + Output());
        }
        _port = *port;
    }

    std::uint16_t Port() const { return _port; }

private:
    static Launch MakeLaunch(const std::filesystem::path& p_program, const std::filesystem::path& p_dataDir,
                             const std::filesystem::path& p_log, const std::vector<std::string>& p_options,
                             std::vector<std::string> p_environment) {
        Launch launch;
        launch.arguments = {p_program.string(), "--port", "0", "--data-dir", p_dataDir.string()};
        launch.arguments.insert(launch.arguments.end(), p_options.begin(), p_options.end());
        launch.environment = std::move(p_environment);
        launch.output = p_log;
        std::filesystem::remove(p_log);
        return launch;
    }

    std::uint16_t _port = 0;
};

} // namespace fivefold_test
