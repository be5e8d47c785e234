/*
 * Reads a word file whole and splits it into upper-cased lines, and separately tests whether a
 * word fits the board. The reader filters nothing, so a caller that needs playable words has to
 * apply the test itself.
 */
#include "core/WordListFile.h"
#include "core/BoardSize.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace Tessory::Data {

std::vector<std::string> WordListFile::ReadUpperCaseLines(const std::filesystem::path& p_path) {
    // Binary mode stops the platform from translating line ends, so the split below sees the
    // file's own bytes.
    std::ifstream file(p_path, std::ios::binary);
    if (!file) {
        throw std::runtime_error("WordListFile::ReadUpperCaseLines(): cannot open " + p_path.string());
    }
    std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    if (file.bad()) {
        throw std::runtime_error("WordListFile::ReadUpperCaseLines(): cannot read " + p_path.string());
    }

    std::string_view rest = text;
    if (rest.starts_with("\xEF\xBB\xBF")) {
        rest.remove_prefix(3);
    }
    std::vector<std::string> lines;
    while (!rest.empty()) {
        const size_t end = rest.find_first_of("\r\n");
        // Without a further line end, end is npos and substr takes all that is left.
        std::string line(rest.substr(0, end));
        std::transform(line.begin(), line.end(), line.begin(),
                       [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; });
        lines.push_back(std::move(line));
        if (end == std::string_view::npos) {
            break;
        }
        // CR LF must go as one line end, or its LF would add an empty line: for "AB\r\nCD" end is
        // 2 and 4 bytes are removed.
        const bool crlf = rest[end] == '\r' && end + 1 < rest.size() && rest[end + 1] == '\n';
        rest.remove_prefix(end + (crlf ? 2 : 1));
    }
    return lines;
}

bool WordListFile::IsPlayableWord(std::string_view p_word) {
    return p_word.size() == Managers::BoardSize::WORD_LENGTH &&
           std::all_of(p_word.begin(), p_word.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

} // namespace Tessory::Data
