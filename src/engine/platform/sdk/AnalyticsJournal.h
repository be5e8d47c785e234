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

    // Throws std::runtime_error naming the file when it cannot be written. Texts that are
    // not UTF-8 are written with replacement characters.
    void Append(const std::string& p_service, const std::string& p_name,
                const nlohmann::ordered_json& p_parameters);

    std::filesystem::path File() const { return _file(); }

private:
    std::function<std::filesystem::path()> _file;
    std::mutex _mutex;
};

} // namespace engine
