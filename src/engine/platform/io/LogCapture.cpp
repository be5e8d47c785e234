/*
 * Swaps spdlog's default logger for one whose only sink keeps the lines in memory, and puts the
 * old logger back on destruction. The query methods each take a copy of the lines from the sink
 * under its lock and then search that copy, so other threads may go on logging meanwhile. Two
 * queries in a row can therefore see different lines.
 */
#include "platform/io/LogCapture.h"

#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>

#include <algorithm>

namespace engine {

class LogCapture::Sink final : public spdlog::sinks::base_sink<std::mutex> {
public:
    std::vector<Line> Copy() {
        // This is the mutex base_sink holds while it calls sink_it_, so a copy never meets a
        // half-added line.
        std::lock_guard lock(mutex_);
        return _lines;
    }
    void Clear() {
        std::lock_guard lock(mutex_);
        _lines.clear();
    }

protected:
    // Runs with mutex_ already held by base_sink; locking it again here would deadlock. The
    // payload is only a view of the message, so its text is copied.
    void sink_it_(const spdlog::details::log_msg& p_message) override {
        _lines.push_back({p_message.level, std::string(p_message.payload.data(), p_message.payload.size())});
    }
    void flush_() override {}

private:
    std::vector<Line> _lines;
};

// _previous must be fetched before the body replaces the default logger. Nested captures have to
// end in reverse order, or an outer logger is restored too early.
LogCapture::LogCapture() : _sink(std::make_shared<Sink>()), _previous(spdlog::default_logger()) {
    auto logger = std::make_shared<spdlog::logger>("capture", _sink);
    // A new spdlog logger starts at info; without this, trace and debug lines would never reach
    // the sink.
    logger->set_level(spdlog::level::trace);
    spdlog::set_default_logger(std::move(logger));
}

LogCapture::~LogCapture() {
    spdlog::set_default_logger(_previous);
}

std::vector<LogCapture::Line> LogCapture::Lines() const {
    return _sink->Copy();
}

std::vector<std::string> LogCapture::Texts() const {
    std::vector<std::string> texts;
    // The texts are moved out of the temporary copy, so the sink keeps its own lines.
    for (auto& line : _sink->Copy()) {
        texts.push_back(std::move(line.text));
    }
    return texts;
}

std::size_t LogCapture::Count(std::string_view p_text) const {
    const auto lines = _sink->Copy();
    return static_cast<std::size_t>(
        std::count_if(lines.begin(), lines.end(), [&](const Line& l) { return l.text == p_text; }));
}

bool LogCapture::Contains(spdlog::level::level_enum p_level, std::string_view p_text) const {
    const auto lines = _sink->Copy();
    return std::any_of(lines.begin(), lines.end(),
                       [&](const Line& l) { return l.level == p_level && l.text == p_text; });
}

std::size_t LogCapture::CountLevel(spdlog::level::level_enum p_level) const {
    const auto lines = _sink->Copy();
    return static_cast<std::size_t>(
        std::count_if(lines.begin(), lines.end(), [&](const Line& l) { return l.level == p_level; }));
}

bool LogCapture::AnyContains(std::string_view p_part) const {
    const auto lines = _sink->Copy();
    return std::any_of(lines.begin(), lines.end(),
                       [&](const Line& l) { return l.text.find(p_part) != std::string::npos; });
}

std::size_t LogCapture::CountContaining(std::string_view p_part) const {
    const auto lines = _sink->Copy();
    return static_cast<std::size_t>(std::count_if(
        lines.begin(), lines.end(), [&](const Line& l) { return l.text.find(p_part) != std::string::npos; }));
}

std::vector<std::string> LogCapture::ErrorTexts() const {
    std::vector<std::string> texts;
    for (const Line& line : _sink->Copy()) {
        // The enum places off above critical, so the comparison alone would let it through.
        if (line.level >= spdlog::level::err && line.level != spdlog::level::off) {
            texts.push_back(line.text);
        }
    }
    return texts;
}

void LogCapture::Clear() {
    _sink->Clear();
}

} // namespace engine
