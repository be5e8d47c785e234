/*
 * Starts programs for the tests, gives them an empty standard input and collects their output in
 * files. The constructor forks; the child sets up its descriptors and folder and then execs, and a
 * pipe tells the parent whether that worked. Afterwards Running and Kill collect the exit status,
 * once, into _code, and waiting, signalling and output polling all go by it. RunToEnd wraps this
 * for a program that is run once with a time limit.
 */
#include "support/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <thread>

#include "support/ScratchFolder.h"

extern char** environ;

namespace fivefold_test {
namespace {

using Clock = std::chrono::steady_clock;

std::string NameOf(const std::string& p_entry) {
    return p_entry.substr(0, p_entry.find('='));
}

// Inherited entries are dropped when their name is in unset or is given again, so a new value
// replaces the old one instead of standing beside it. With A=1 inherited and A=2 in the launch,
// the child sees only A=2.
std::vector<std::string> ChildEnvironment(const Launch& p_launch) {
    std::vector<std::string> names = p_launch.unset;
    for (const auto& entry : p_launch.environment) {
        names.push_back(NameOf(entry));
    }
    std::vector<std::string> out;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        if (std::find(names.begin(), names.end(), NameOf(*entry)) == names.end()) {
            out.emplace_back(*entry);
        }
    }
    out.insert(out.end(), p_launch.environment.begin(), p_launch.environment.end());
    return out;
}

// The pointers lead into p_texts, which must stay alive and unchanged until the exec; the null at
// the end is where exec stops reading.
std::vector<char*> Pointers(std::vector<std::string>& p_texts) {
    std::vector<char*> pointers;
    for (auto& text : p_texts) {
        pointers.push_back(text.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

std::string ReadAll(const std::filesystem::path& p_file) {
    std::ifstream in(p_file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Only async-signal-safe calls between fork and exec.
[[noreturn]] void BecomeChild(const char* p_output, const char* p_errors, const char* p_directory,
                              int p_keepFd, int p_failFd, pid_t p_parent, char* const* p_argv,
                              char* const* p_envp) {
    // Has the kernel kill the child when the thread that forked it ends. If the parent died before
    // this call, no signal would come, and the changed parent id in the next check gives that
    // away.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != p_parent) {
        _exit(127); // the test is gone already
    }
    const int in = open("/dev/null", O_RDONLY);
    if (in >= 0) {
        dup2(in, 0);
        close(in);
    }
    // Opened before the chdir below, so relative paths count from the parent's folder. Without an
    // errors path both streams go through one open file and keep their order.
    const int out = open(p_output, O_WRONLY | O_CREAT | O_APPEND, 0644);
    const int err = p_errors != nullptr ? open(p_errors, O_WRONLY | O_CREAT | O_APPEND, 0644) : out;
    if (out >= 0) {
        dup2(out, 1);
    }
    if (err >= 0) {
        dup2(err, 2);
    }
    for (int fd = 3; fd < 1024; ++fd) {
        if (fd != p_keepFd && fd != p_failFd) {
            close(fd);
        }
    }
    if (p_directory != nullptr && chdir(p_directory) != 0) {
        const int error = errno;
        [[maybe_unused]] const auto written = write(p_failFd, &error, sizeof error);
        _exit(127);
    }
    execvpe(p_argv[0], p_argv, p_envp);
    const int error = errno;
    [[maybe_unused]] const auto written = write(p_failFd, &error, sizeof error);
    _exit(127);
}

} // namespace

ChildProcess::ChildProcess(Launch p_launch) : _launch(std::move(p_launch)) {
    if (_launch.arguments.empty()) {
        throw std::invalid_argument("ChildProcess: no program");
    }
    // All copies and pointer lists are made before the fork: in the child, allocating could wait
    // forever on a lock that another thread held at that moment.
    std::vector<std::string> arguments = _launch.arguments;
    std::vector<std::string> environment = ChildEnvironment(_launch);
    const auto argv = Pointers(arguments);
    const auto envp = Pointers(environment);
    const std::string output = _launch.output.empty() ? "/dev/null" : _launch.output.string();
    const std::string errors = _launch.errors.string();
    const std::string directory = _launch.directory.string();

    // Closed by a successful exec; the child writes errno into it when the exec fails.
    int fail[2] = {-1, -1};
    if (pipe2(fail, O_CLOEXEC) != 0) {
        throw std::runtime_error("ChildProcess: no pipe");
    }
    const pid_t parent = getpid();
    _pid = fork();
    if (_pid < 0) {
        close(fail[0]);
        close(fail[1]);
        throw std::runtime_error("ChildProcess: fork failed");
    }
    if (_pid == 0) {
        BecomeChild(output.c_str(), errors.empty() ? nullptr : errors.c_str(),
                    directory.empty() ? nullptr : directory.c_str(), _launch.keepFd, fail[1], parent,
                    argv.data(), envp.data());
    }
    // Without this the read below would never see the end of the pipe, since the parent itself
    // would still hold a writing end.
    close(fail[1]);
    _pidFd = static_cast<int>(syscall(SYS_pidfd_open, _pid, 0));
    int error = 0;
    ssize_t got = 0;
    do {
        got = read(fail[0], &error, sizeof error);
    } while (got < 0 && errno == EINTR);
    close(fail[0]);
    _started = got == 0;
    if (!_started) {
        // The child exits right after writing its error, so this collects it and sets _code to
        // 127.
        Wait(std::chrono::seconds(60));
    }
}

ChildProcess::~ChildProcess() {
    if (_pid > 0 && !_code) {
        Kill();
    }
    if (_pidFd >= 0) {
        close(_pidFd);
    }
}

// Exit code 3 stays 3, and an end by SIGKILL (9) becomes 137.
void ChildProcess::Reaped(int p_status) {
    _code = WIFEXITED(p_status) ? WEXITSTATUS(p_status) : 128 + WTERMSIG(p_status);
}

bool ChildProcess::Running() {
    if (_code || _pid <= 0) {
        return false;
    }
    int status = 0;
    // A child that has ended keeps its process id until it is collected here, so Signal and Kill,
    // which ask Running first, cannot hit another process that was given the same id.
    if (waitpid(_pid, &status, WNOHANG) == _pid) {
        Reaped(status);
    }
    return !_code;
}

void ChildProcess::Signal(int p_signal) {
    if (Running()) {
        kill(_pid, p_signal);
    }
}

std::optional<int> ChildProcess::Wait(std::chrono::microseconds p_bound) {
    const auto end = Clock::now() + p_bound;
    while (Running()) {
        const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(end - Clock::now()).count();
        if (left <= 0) {
            return std::nullopt;
        }
        if (_pidFd >= 0) {
            // Readable once the process has ended.
            pollfd ended{_pidFd, POLLIN, 0};
            // 1.5 seconds left become 1 and 500'000'000. A wake-up that comes early does no harm,
            // as the loop asks Running again.
            const timespec wait{static_cast<time_t>(left / 1'000'000'000),
                                static_cast<long>(left % 1'000'000'000)};
            ppoll(&ended, 1, &wait, nullptr);
        } else {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }
    return _code;
}

int ChildProcess::Kill() {
    if (Running()) {
        kill(_pid, SIGKILL);
        int status = 0;
        while (waitpid(_pid, &status, 0) < 0 && errno == EINTR) {
        }
        Reaped(status);
    }
    return _code.value_or(-1);
}

std::string ChildProcess::Output() const {
    return _launch.output.empty() ? std::string() : ReadAll(_launch.output);
}

namespace {

// Polls p_found on the output until it holds, the program has ended (one last look) or the
// bound has passed.
template <typename Found>
bool AwaitInOutput(ChildProcess& p_child, std::chrono::milliseconds p_bound, Found&& p_found) {
    const auto end = Clock::now() + p_bound;
    while (true) {
        // Asked before the output is read: if the program has ended by now, the read sees all it
        // wrote. The other way round, text written between the two steps could be missed.
        const bool running = p_child.Running();
        if (p_found(p_child.Output())) {
            return true;
        }
        if (!running || Clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

} // namespace

bool ChildProcess::AwaitOutput(const std::string& p_text, std::chrono::milliseconds p_bound) {
    return AwaitInOutput(*this, p_bound, [&](const std::string& p_output) {
        return p_output.find(p_text) != std::string::npos;
    });
}

std::optional<std::uint16_t> ChildProcess::AwaitPort(const std::string& p_prefix,
                                                     std::chrono::milliseconds p_bound) {
    std::optional<std::uint16_t> port;
    AwaitInOutput(*this, p_bound, [&](const std::string& p_output) {
        const auto at = p_output.find(p_prefix);
        if (at == std::string::npos) {
            return false;
        }
        const auto digits = at + p_prefix.size();
        const auto after = p_output.find_first_not_of("0123456789", digits);
        // Only a number that something follows is whole.
        if (after == std::string::npos || after == digits) {
            return false;
        }
        const long value = std::stol(p_output.substr(digits, after - digits));
        // A number out of range, such as 0 or 70000, ends the wait but leaves the port empty.
        if (value > 0 && value <= 65535) {
            port = static_cast<std::uint16_t>(value);
        }
        return true;
    });
    return port;
}

Outcome RunToEnd(Launch p_launch, bool p_apartErrors, std::chrono::milliseconds p_bound) {
    ScratchFolder files;
    if (p_launch.output.empty()) {
        p_launch.output = files / "output";
    }
    if (p_apartErrors && p_launch.errors.empty()) {
        p_launch.errors = files / "errors";
    }
    Outcome outcome;
    {
        // The child gets a copy, since the paths in p_launch are needed again for reading. The
        // block closes before that, so the program has ended by then.
        ChildProcess child(p_launch);
        const auto code = child.Wait(p_bound);
        if (code) {
            outcome.code = *code;
        } else {
            child.Kill();
        }
    }
    outcome.output = ReadAll(p_launch.output);
    if (!p_launch.errors.empty()) {
        outcome.errors = ReadAll(p_launch.errors);
    }
    return outcome;
}

Outcome RunToEnd(const std::vector<std::string>& p_arguments) {
    Launch launch;
    launch.arguments = p_arguments;
    return RunToEnd(std::move(launch));
}

} // namespace fivefold_test
