#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Tessory::Data {

// Lines held end to end with where each ends: a list of short words in a fifth of the room
// of as many strings.
struct JoinedLines {
    std::string text;
    std::vector<std::uint32_t> ends;

    std::size_t size() const { return ends.size(); }
    std::string_view operator[](std::size_t p_index) const {
        const std::size_t start = p_index == 0 ? 0 : ends[p_index - 1];
        return std::string_view(text).substr(start, ends[p_index] - start);
    }
    void push_back(std::string_view p_line);
    std::vector<std::string> Split() const;
    friend bool operator==(const JoinedLines&, const JoinedLines&) = default;
};

// The text files the word lists are filled from: one word per line.
class WordListFile {
public:
    // Every line of the file in order, upper-cased (A-Z only; other bytes are kept as they
    // are). Lines end with LF, CR LF or CR; a UTF-8 byte-order mark is skipped. Nothing is
    // trimmed and empty lines stay, except that a final line end starts no further line.
    // Throws std::runtime_error naming the file when it cannot be read.
    static std::vector<std::string> ReadUpperCaseLines(const std::filesystem::path& p_path);

    // The same read in steps, each of at most a budget of bytes read from the file or
    // scanned into lines, so that a browser can read a list between frames. Run to the end it
    // gives exactly ReadUpperCaseLines's lines, and throws what it throws.
    class LineReader {
    public:
        explicit LineReader(std::filesystem::path p_path) : _path(std::move(p_path)) {}
        // True while more remains; at least one byte a step.
        bool Step(std::size_t p_bytes);
        // Bytes read and scanned so far, over every step.
        std::size_t Units() const { return _units; }
        std::vector<std::string> TakeLines() { return std::exchange(_lines, {}).Split(); }
        JoinedLines TakeJoinedLines() { return std::exchange(_lines, {}); }

    private:
        enum class Phase { Open, Read, Split, Done };
        void EndLine(std::size_t p_end);

        std::filesystem::path _path;
        std::ifstream _file;
        Phase _phase = Phase::Open;
        std::string _text;
        std::size_t _scan = 0;
        std::size_t _lineStart = 0;
        bool _afterCr = false;
        std::size_t _units = 0;
        // The lines are gathered at the front of _text as it is scanned.
        JoinedLines _lines;
    };

    // Exactly five upper-case letters A to Z: the only words the board can play.
    static bool IsPlayableWord(std::string_view p_word);
};

} // namespace Tessory::Data
