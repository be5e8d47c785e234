#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace Tessory::Data {

// The text files the word lists are filled from: one word per line.
class WordListFile {
public:
    // Every line of the file in order, upper-cased (A-Z only; other bytes are kept as they
    // are). Lines end with LF, CR LF or CR; a UTF-8 byte-order mark is skipped. Nothing is
    // trimmed and empty lines stay, except that a final line end starts no further line.
    // Throws std::runtime_error naming the file when it cannot be read.
    static std::vector<std::string> ReadUpperCaseLines(const std::filesystem::path& p_path);

    // Exactly five upper-case letters A to Z: the only words the board can play.
    static bool IsPlayableWord(std::string_view p_word);
};

} // namespace Tessory::Data
