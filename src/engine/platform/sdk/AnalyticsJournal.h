#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include <nlohmann/json.hpp>

namespace engine {

// The local analytics and social SDKs' record: one JSON line per event (service, name,
// parameters, UTC time) appended to a file, from any thread.
class AnalyticsJournal {
public:
    explicit AnalyticsJournal(std::filesystem::path p_file);
    // The file is looked up at each event, so it follows a change of the folder.
    explicit AnalyticsJournal(std::function<std::filesystem::path()> p_file);
    // analytics.jsonl in the data folder (Paths::PersistentDataPath()).
    static std::shared_ptr<AnalyticsJournal> InDataFolder();

    static constexpr const char* FILE_NAME = "analytics.jsonl";

    // Never throws: an event that cannot be written (full disk, a folder in the way) is
    // dropped and false returned; the first failure of a run is logged as an error, the
    // next success as information. Texts that are not UTF-8 get replacement characters.
    bool Append(const std::string& p_service, const std::string& p_name,
                const nlohmann::ordered_json& p_parameters);

    std::filesystem::path File() const { return _file(); }

private:
    // Empty when the line was written, else what went wrong.
    static std::string Write(const std::filesystem::path& p_file, const std::string& p_text);

    std::function<std::filesystem::path()> _file;
    std::mutex _mutex;
    bool _failing = false;
    std::size_t _dropped = 0;
};

} // namespace engine
