#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace ads_test {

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
