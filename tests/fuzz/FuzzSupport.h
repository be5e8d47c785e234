#pragma once

#include <spdlog/sinks/null_sink.h>
#include <spdlog/spdlog.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

namespace fuzz {

// A property the target checks beyond not crashing: a broken one stops the run like a crash,
// so libFuzzer keeps the input.
inline void Check(bool p_holds, const char* p_what, std::string_view p_detail = {}) {
    if (!p_holds) {
        std::fprintf(stderr, "property broken: %s\n%.*s\n", p_what, static_cast<int>(p_detail.size()),
                     p_detail.data());
        std::abort();
    }
}

// One scratch folder per fuzzing process, removed at exit; in memory where there is a tmpfs,
// since every save flushes to the disk.
inline const std::filesystem::path& Scratch() {
    static const std::filesystem::path folder = [] {
        std::error_code ec;
        const std::filesystem::path base =
            std::filesystem::is_directory("/dev/shm", ec) && access("/dev/shm", W_OK) == 0
                ? std::filesystem::path("/dev/shm")
                : std::filesystem::temp_directory_path();
        std::string pattern = (base / "fivefold-fuzz-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(Scratch(), ec);
        });
        return std::filesystem::path(pattern);
    }();
    return folder;
}

// The game logs every rejected input; millions of lines would only slow the run down.
inline void QuietLog() {
    spdlog::set_default_logger(
        std::make_shared<spdlog::logger>("fuzz", std::make_shared<spdlog::sinks::null_sink_mt>()));
}

inline std::string_view Text(const std::uint8_t* p_data, std::size_t p_size) {
    return {reinterpret_cast<const char*>(p_data), p_size};
}

} // namespace fuzz
