/*
 * Appends analytics events to a file as JSON, one object per line. Append builds the line, asks
 * the stored callable for the path and hands both to Write, which returns an empty string on
 * success or the reason for failure. A mutex covers the write and the failure counters, so
 * concurrent events do not mix.
 */
#include "platform/sdk/AnalyticsJournal.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <system_error>

#include <fmt/chrono.h>
#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "platform/io/FileIO.h"
#include "platform/io/Paths.h"
#include "platform/io/WallClock.h"

namespace engine {
namespace {
std::string UtcText(WallClock::TimePoint p_time) {
    // Cutting to milliseconds first leaves a whole remainder to print: 12.007 seconds ends in
    // "12.007Z", with the zeros supplied by the padding.
    const auto millis = std::chrono::time_point_cast<std::chrono::milliseconds>(p_time);
    const auto seconds = std::chrono::time_point_cast<std::chrono::seconds>(millis);
    return fmt::format("{:%Y-%m-%dT%H:%M:%S}.{:03d}Z", seconds, (millis - seconds).count());
}
} // namespace

AnalyticsJournal::AnalyticsJournal(std::filesystem::path p_file)
    : _file([file = std::move(p_file)] { return file; }) {}

AnalyticsJournal::AnalyticsJournal(std::function<std::filesystem::path()> p_file)
    : _file(std::move(p_file)) {}

// The folder is looked up at each append, not when the journal is created.
std::shared_ptr<AnalyticsJournal> AnalyticsJournal::InDataFolder() {
    return std::make_shared<AnalyticsJournal>(
        std::function<std::filesystem::path()>([] { return Paths::PersistentDataPath() / FILE_NAME; }));
}

bool AnalyticsJournal::Append(const std::string& p_service, const std::string& p_name,
                              const nlohmann::ordered_json& p_parameters) {
    nlohmann::ordered_json line;
    line["service"] = p_service;
    line["name"] = p_name;
    // Null becomes an empty object, so a reader finds an object there even for an event without
    // parameters.
    line["parameters"] = p_parameters.is_null() ? nlohmann::ordered_json::object() : p_parameters;
    line["time"] = UtcText(WallClock::UtcNow());
    // No indentation keeps the event on one line, as line breaks inside strings are escaped.
    // Invalid UTF-8 is replaced; the default handler would throw.
    std::string text = line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    text += '\n';

    const std::filesystem::path file = _file();
    std::lock_guard lock(_mutex);
    std::string error = Write(file, text);
    if (error.empty()) {
        // After three failures in a row, the next success logs one message reporting 3 dropped
        // events and starts the count afresh.
        if (_failing) {
            _failing = false;
            spdlog::info("AnalyticsJournal::Append(): {} is written again; {} events were dropped",
                         file.string(), _dropped);
            _dropped = 0;
        }
        return true;
    }
    // A full disk must not stop the game for the sake of analytics: the event is dropped and
    // only the first failure of a run of them is an error line.
    ++_dropped;
    if (!_failing) {
        _failing = true;
        spdlog::error("AnalyticsJournal::Append(): {}; events are dropped until it can be written", error);
    }
    return false;
}

std::string AnalyticsJournal::Write(const std::filesystem::path& p_file, const std::string& p_text) {
    try {
        if (p_file.has_parent_path()) {
            FileIO::CreateFolders(p_file.parent_path());
        }
    } catch (const std::exception& e) {
        return e.what();
    }
    // One write in append mode: a crash can cut at most the last line short, never an
    // earlier one.
    const int fd = ::open(p_file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) {
        return fmt::format("cannot open {}: {}", p_file.string(),
                           std::error_code(errno, std::system_category()).message());
    }
    std::size_t written = 0;
    // The system may accept only part of the text: if 70 of 100 bytes go out, the next pass sends
    // the other 30. An interrupted call is repeated.
    while (written < p_text.size()) {
        const ssize_t n = ::write(fd, p_text.data() + written, p_text.size() - written);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            // The error is saved before close, which may overwrite errno. A result of zero sets no
            // errno, so it is reported as a full disk.
            const int error = n < 0 ? errno : ENOSPC;
            ::close(fd);
            return fmt::format("cannot write {}: {}", p_file.string(),
                               std::error_code(error, std::system_category()).message());
        }
        written += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return {};
}

} // namespace engine
