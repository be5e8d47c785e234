#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace fivefold_test {

// How to start a program.
struct Launch {
    // The program (looked up in PATH when it has no slash) and its arguments.
    std::vector<std::string> arguments;
    // NAME=value entries for the child, over this process's environment.
    std::vector<std::string> environment;
    // Names the child does not inherit.
    std::vector<std::string> unset;
    // Standard output, and standard error unless errors names a file of its own; appended to.
    // Empty: /dev/null.
    std::filesystem::path output;
    std::filesystem::path errors;
    // The working folder; empty: this process's.
    std::filesystem::path directory;
    // One descriptor the child keeps (every other one above 2 is closed).
    int keepFd = -1;
};

// A child process the test owns. It is killed if the test dies (the parent-death signal) and,
// if it still runs when the object goes, killed and reaped in the destructor: declare the
// object after the scratch folder it writes into, so the folder is removed only once the
// process has ended and written its last byte.
class ChildProcess {
public:
    explicit ChildProcess(Launch p_launch);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // False when the program could not be run at all (then its exit code is 127).
    bool Started() const { return _started; }
    pid_t Pid() const { return _pid; }
    // False once it has ended; its exit code is kept for Wait.
    bool Running();
    void Signal(int p_signal);
    // The exit code (128 + the signal when a signal ended it), or nothing when it is still
    // running after p_bound; it is left running then. The bound guards against a hang: a
    // healthy run needs a small part of it.
    std::optional<int> Wait(std::chrono::microseconds p_bound = std::chrono::seconds(60));
    // SIGKILL, then waits for the end (which a killed process cannot put off).
    int Kill();

    // What the program has written to the output file so far.
    std::string Output() const;
    // Awaits p_text in the output; false when the program ended or p_bound passed first.
    bool AwaitOutput(const std::string& p_text, std::chrono::milliseconds p_bound = std::chrono::seconds(30));
    // The port the program printed right after p_prefix (a server that was given port 0 and
    // says which one the kernel chose); nothing when it ended or p_bound passed first.
    std::optional<std::uint16_t> AwaitPort(const std::string& p_prefix,
                                           std::chrono::milliseconds p_bound = std::chrono::seconds(30));

private:
    void Reaped(int p_status);

    Launch _launch;
    pid_t _pid = -1;
    int _pidFd = -1;
    bool _started = false;
    std::optional<int> _code;
};

// A program run to its end: its exit code and what it wrote.
struct Outcome {
    int code = -1; // -1: it did not end within the bound and was killed
    std::string output;
    std::string errors; // only when kept apart from the output
};

// Runs p_launch to its end, at most p_bound, its output kept in a folder of its own (unless
// p_launch names files). With p_apartErrors, standard error is kept apart from the output.
Outcome RunToEnd(Launch p_launch, bool p_apartErrors = false,
                 std::chrono::milliseconds p_bound = std::chrono::seconds(120));
// The same for a program and its arguments alone.
Outcome RunToEnd(const std::vector<std::string>& p_arguments);

} // namespace fivefold_test
