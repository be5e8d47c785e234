#pragma once

#include <sys/resource.h>

#include <csignal>
#include <stdexcept>

namespace fivefold_test {

// While it lives, no regular file of this process can grow past p_bytes: write(2) fails with
// EFBIG as it would with ENOSPC on a full disk. It works without root and hits every thread,
// the game's save writer and SDK threads included. Lift() ends it early.
class FullDisk {
public:
    explicit FullDisk(rlim_t p_bytes = 0) {
        if (getrlimit(RLIMIT_FSIZE, &_old) != 0) {
            throw std::runtime_error("FullDisk: getrlimit failed");
        }
        _oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = _old;
        small.rlim_cur = p_bytes;
        if (setrlimit(RLIMIT_FSIZE, &small) != 0) {
            throw std::runtime_error("FullDisk: setrlimit failed");
        }
        _active = true;
    }
    ~FullDisk() { Lift(); }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    void Lift() {
        if (_active) {
            setrlimit(RLIMIT_FSIZE, &_old);
            std::signal(SIGXFSZ, _oldHandler);
            _active = false;
        }
    }

private:
    rlimit _old{};
    void (*_oldHandler)(int) = nullptr;
    bool _active = false;
};

} // namespace fivefold_test
