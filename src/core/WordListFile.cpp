#include "core/WordListFile.h"
#include "core/BoardSize.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <limits>
#include <stdexcept>

namespace Tessory::Data {

namespace {
// The lines Step makes of p_text: each LF, CR LF or CR ends one, and a last one without an
// end counts too.
std::size_t LineCount(std::string_view p_text) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < p_text.size(); ++i) {
        if (p_text[i] == '\n' || (p_text[i] == '\r' && (i + 1 == p_text.size() || p_text[i + 1] != '\n'))) {
            ++count;
        }
    }
    const char last = p_text.empty() ? '\n' : p_text.back();
    return count + (last != '\n' && last != '\r' ? 1 : 0);
}
} // namespace

std::vector<std::string> WordListFile::ReadUpperCaseLines(const std::filesystem::path& p_path) {
    LineReader reader(p_path);
    while (reader.Step(std::numeric_limits<std::size_t>::max())) {
    }
    return reader.TakeLines();
}

bool WordListFile::LineReader::Step(std::size_t p_bytes) {
    std::size_t budget = std::max<std::size_t>(p_bytes, 1);
    const std::size_t start = budget;
    if (_phase == Phase::Open) {
        _file.open(_path, std::ios::binary);
        if (!_file) {
            throw std::runtime_error("WordListFile::ReadUpperCaseLines(): cannot open " + _path.string());
        }
        _phase = Phase::Read;
    }
    while (_phase == Phase::Read && budget > 0) {
        // Blocks of at most 64 KiB, so that an unlimited budget asks for no more than that.
        const std::size_t block = std::min<std::size_t>(budget, 1 << 16);
        const std::size_t old = _text.size();
        _text.resize(old + block);
        _file.read(_text.data() + old, static_cast<std::streamsize>(block));
        const auto got = static_cast<std::size_t>(_file.gcount());
        _text.resize(old + got);
        budget -= got;
        if (_file.bad()) {
            throw std::runtime_error("WordListFile::ReadUpperCaseLines(): cannot read " + _path.string());
        }
        if (got < block) {
            _file.close();
            if (_text.size() > std::numeric_limits<std::uint32_t>::max()) {
                throw std::runtime_error("WordListFile::ReadUpperCaseLines(): " + _path.string() +
                                         " is too large");
            }
            _phase = Phase::Split;
            if (std::string_view(_text).starts_with("\xEF\xBB\xBF")) {
                _scan = _lineStart = 3;
            }
            // Held at its final size: grown by doubling it would leave each smaller copy's
            // pages behind.
            _lines.ends.reserve(LineCount(std::string_view(_text).substr(_scan)));
        }
    }
    if (_phase == Phase::Split) {
        const std::size_t end = _scan + std::min(budget, _text.size() - _scan);
        budget -= end - _scan;
        for (; _scan < end; ++_scan) {
            const char c = _text[_scan];
            if (_afterCr) {
                _afterCr = false;
                if (c == '\n') { // the second byte of CR LF
                    _lineStart = _scan + 1;
                    continue;
                }
            }
            if (c == '\r' || c == '\n') {
                EndLine(_scan);
                _lineStart = _scan + 1;
                _afterCr = c == '\r';
            }
        }
        if (_scan == _text.size()) {
            // A final line end starts no further line.
            if (_lineStart < _text.size()) {
                EndLine(_text.size());
            }
            // NOTE: not shrunk to fit: a copy leaves the room it freed to the scene's first
            // objects, which then walk slower (the idle frame's update 7 to 9.6 us).
            _text.resize(_lines.ends.empty() ? 0 : _lines.ends.back());
            _lines.text = std::exchange(_text, {});
            _phase = Phase::Done;
        }
    }
    _units += start - budget;
    return _phase != Phase::Done;
}

void WordListFile::LineReader::EndLine(std::size_t p_end) {
    // Never past the line's own bytes: the gathered lines stay behind the scan.
    const std::size_t at = _lines.ends.empty() ? 0 : _lines.ends.back();
    std::transform(_text.begin() + static_cast<std::ptrdiff_t>(_lineStart),
                   _text.begin() + static_cast<std::ptrdiff_t>(p_end),
                   _text.begin() + static_cast<std::ptrdiff_t>(at),
                   [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; });
    _lines.ends.push_back(static_cast<std::uint32_t>(at + p_end - _lineStart));
}

void JoinedLines::push_back(std::string_view p_line) {
    text += p_line;
    ends.push_back(static_cast<std::uint32_t>(text.size()));
}

std::vector<std::string> JoinedLines::Split() const {
    std::vector<std::string> lines;
    lines.reserve(size());
    for (std::size_t i = 0; i < size(); ++i) {
        lines.emplace_back((*this)[i]);
    }
    return lines;
}

bool WordListFile::IsPlayableWord(std::string_view p_word) {
    return p_word.size() == Managers::BoardSize::WORD_LENGTH &&
           std::all_of(p_word.begin(), p_word.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

} // namespace Tessory::Data
