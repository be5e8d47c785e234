#pragma once

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace ads_test {

// A folder of its own for one test, removed afterwards.
class TempDir {
public:
    TempDir() {
        std::random_device random;
        _path = std::filesystem::temp_directory_path() / ("fivefold-ads-" + std::to_string(random()));
        std::filesystem::create_directories(_path);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(_path, ignored);
    }
    const std::filesystem::path& Path() const { return _path; }

private:
    std::filesystem::path _path;
};

// Every line of a JSON-lines file, parsed; a line that is not JSON fails the test.
inline std::vector<nlohmann::json> ReadJsonLines(const std::filesystem::path& p_file) {
    std::vector<nlohmann::json> lines;
    std::ifstream in(p_file);
    std::string line;
    while (std::getline(in, line)) {
        lines.push_back(nlohmann::json::parse(line));
    }
    return lines;
}

} // namespace ads_test
