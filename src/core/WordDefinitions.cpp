/*
 * Loads word definitions from a text file into a map and formats them for display. Load reads the
 * file and Parse replaces the whole map with its valid lines; lookups then go through Senses, on
 * which the Describe methods build. Lines that repeat a word become its senses in file order, and
 * Find returns the first. Wrap breaks text into lines, counting bytes rather than characters.
 */
#include "core/WordDefinitions.h"

#include <algorithm>
#include <sstream>
#include <stdexcept>

#include "core/WordListFile.h"
#include "platform/io/FileIO.h"

namespace Tessory::Data {

namespace {
bool IsKnownPartOfSpeech(std::string_view p_pos) {
    return p_pos == "noun" || p_pos == "verb" || p_pos == "adjective" || p_pos == "adverb";
}

// A tab is a control character too, so a third tab in a line makes its definition fail.
bool IsPrintable(std::string_view p_text) {
    // UTF-8 bytes above 0x7F pass; control characters do not.
    return std::none_of(p_text.begin(), p_text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7F;
    });
}
} // namespace

std::size_t WordDefinitions::Load(const std::filesystem::path& p_streamingAssetsPath,
                                  const std::string& p_fileName) {
    const std::filesystem::path file = p_streamingAssetsPath / FOLDER_NAME / (p_fileName + ".txt");
    return Parse(engine::FileIO::ReadAll(file, MAX_FILE_BYTES));
}

// Returns the number of lines refused; blank lines and those starting with # are not counted.
// Lines go into a local map, so the old entries stay until the end.
std::size_t WordDefinitions::Parse(std::string_view p_text) {
    std::unordered_map<std::string, std::vector<Entry>> entries;
    std::size_t skipped = 0;
    std::size_t start = 0;
    while (start < p_text.size()) {
        std::size_t end = p_text.find('\n', start);
        if (end == std::string_view::npos) {
            end = p_text.size();
        }
        std::string_view line = p_text.substr(start, end - start);
        start = end + 1;
        // Drops the carriage return of Windows line ends, which would otherwise fail IsPrintable.
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        if (line.empty() || line.front() == '#') {
            continue;
        }
        const std::size_t tab1 = line.find('\t');
        // Without a first tab the second search is skipped, as npos + 1 would wrap to 0.
        const std::size_t tab2 = tab1 == std::string_view::npos ? tab1 : line.find('\t', tab1 + 1);
        if (tab2 == std::string_view::npos) {
            ++skipped;
            continue;
        }
        const std::string word(line.substr(0, tab1));
        const std::string_view pos = line.substr(tab1 + 1, tab2 - tab1 - 1);
        const std::string_view definition = line.substr(tab2 + 1);
        if (!WordListFile::IsPlayableWord(word) || !IsKnownPartOfSpeech(pos) || definition.empty() ||
            definition.size() > MAX_DEFINITION_BYTES || !IsPrintable(definition)) {
            ++skipped;
            continue;
        }
        // The map entry is created only after the line has passed, so a refused line leaves no
        // word without senses.
        std::vector<Entry>& senses = entries[word];
        if (senses.size() == MAX_SENSES) {
            ++skipped;
            continue;
        }
        senses.push_back(Entry{std::string(pos), std::string(definition)});
    }
    _entries = std::move(entries);
    return skipped;
}

// The pointer refers into the map and is no longer valid once Load or Parse has replaced it.
const WordDefinitions::Entry* WordDefinitions::Find(std::string_view p_word) const {
    const std::vector<Entry>& senses = Senses(p_word);
    return senses.empty() ? nullptr : &senses.front();
}

const std::vector<WordDefinitions::Entry>& WordDefinitions::Senses(std::string_view p_word) const {
    // Static, so the reference returned for an unknown word outlives the call.
    static const std::vector<Entry> NONE;
    const auto it = _entries.find(std::string(p_word));
    return it == _entries.end() ? NONE : it->second;
}

std::string WordDefinitions::Describe(std::string_view p_word) const {
    const Entry* entry = Find(p_word);
    return entry == nullptr ? std::string() : entry->partOfSpeech + ": " + entry->definition;
}

std::string WordDefinitions::DescribeAll(std::string_view p_word, std::size_t p_width) const {
    std::string out;
    for (const Entry& entry : Senses(p_word)) {
        out += (out.empty() ? "" : "\n\n") + Wrap(entry.partOfSpeech + ": " + entry.definition, p_width);
    }
    return out;
}

namespace {
// The longest head of p_word of at most p_max bytes that ends between two characters (at
// least one whole character).
std::size_t HeadBytes(std::string_view p_word, std::size_t p_max) {
    // A UTF-8 continuation byte has the top bits 10; cutting before one would split a character.
    const auto continues = [p_word](std::size_t p_at) {
        return p_at < p_word.size() && (static_cast<unsigned char>(p_word[p_at]) & 0xC0) == 0x80;
    };
    std::size_t cut = std::min(p_max, p_word.size());
    while (cut > 0 && continues(cut)) {
        --cut;
    }
    // The first character alone is longer than p_max, so it is taken whole. The result is thus at
    // least 1, which keeps the loop in Wrap moving.
    if (cut == 0) {
        cut = 1;
        while (continues(cut)) {
            ++cut;
        }
    }
    return cut;
}
} // namespace

// Splits on white space and joins with single spaces. At width 10, "noun: a small boat" becomes
// "noun: a" and "small boat": 7 + 1 + 5 is over 10, 5 + 1 + 4 is not.
std::string WordDefinitions::Wrap(const std::string& p_text, std::size_t p_width) {
    const std::size_t width = std::max<std::size_t>(p_width, 1);
    std::istringstream words(p_text);
    std::string out;
    std::string line;
    std::string word;
    const auto endLine = [&out, &line] {
        if (!out.empty()) {
            out += '\n';
        }
        out += line;
        line.clear();
    };
    while (words >> word) {
        if (!line.empty() && line.size() + 1 + word.size() > width) {
            endLine();
        }
        // A word longer than a line is cut between characters: unbroken, it would shrink the
        // whole text to a hairline to fit.
        std::string_view rest = word;
        if (rest.size() > width) {
            if (!line.empty()) {
                endLine();
            }
            while (rest.size() > width) {
                const std::size_t head = HeadBytes(rest, width);
                line = std::string(rest.substr(0, head));
                endLine();
                rest.remove_prefix(head);
            }
        }
        if (!line.empty()) {
            line += ' ';
        }
        // What is left of a cut word stays on the open line, so the next word can join it: abcdefg
        // at width 3 leaves g.
        line.append(rest);
    }
    if (!line.empty()) {
        endLine();
    }
    return out;
}

} // namespace Tessory::Data
