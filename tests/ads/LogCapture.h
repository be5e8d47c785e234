#pragma once

#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace ads_test {

// Collects the log lines of one test, from any thread.
class LogCapture {
public:
    LogCapture() : _sink(std::make_shared<Sink>()) {
        _previousLevel = spdlog::default_logger()->level();
        spdlog::default_logger()->sinks().push_back(_sink);
        spdlog::default_logger()->set_level(spdlog::level::debug);
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    ~LogCapture() {
        auto& sinks = spdlog::default_logger()->sinks();
        sinks.erase(std::remove(sinks.begin(), sinks.end(), _sink), sinks.end());
        spdlog::default_logger()->set_level(_previousLevel);
    }

    std::vector<std::string> Lines() const { return _sink->Lines(); }
    std::vector<std::string> ErrorLines() const { return _sink->ErrorLines(); }
    int Count(const std::string& p_line) const {
        const auto lines = Lines();
        return static_cast<int>(std::count(lines.begin(), lines.end(), p_line));
    }
    bool Has(const std::string& p_line) const { return Count(p_line) > 0; }
    // Lines containing p_part.
    int CountContaining(const std::string& p_part) const {
        const auto lines = Lines();
        return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
            return l.find(p_part) != std::string::npos;
        }));
    }
    void Clear() { _sink->Clear(); }

private:
    class Sink final : public spdlog::sinks::base_sink<std::mutex> {
    public:
        std::vector<std::string> Lines() {
            std::lock_guard lock(mutex_);
            return _lines;
        }
        std::vector<std::string> ErrorLines() {
            std::lock_guard lock(mutex_);
            return _errors;
        }
        void Clear() {
            std::lock_guard lock(mutex_);
            _lines.clear();
            _errors.clear();
        }

    protected:
        void sink_it_(const spdlog::details::log_msg& p_message) override {
            std::string text(p_message.payload.begin(), p_message.payload.end());
            if (p_message.level >= spdlog::level::err) {
                _errors.push_back(text);
            }
            _lines.push_back(std::move(text));
        }
        void flush_() override {}

    private:
        std::vector<std::string> _lines;
        std::vector<std::string> _errors;
    };

    std::shared_ptr<Sink> _sink;
    spdlog::level::level_enum _previousLevel;
};

} // namespace ads_test
