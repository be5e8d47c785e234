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
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        if (line.empty() || line.front() == '#') {
            continue;
        }
        const std::size_t tab1 = line.find('\t');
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

const WordDefinitions::Entry* WordDefinitions::Find(std::string_view p_word) const {
    const std::vector<Entry>& senses = Senses(p_word);
    return senses.empty() ? nullptr : &senses.front();
}

const std::vector<WordDefinitions::Entry>& WordDefinitions::Senses(std::string_view p_word) const {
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

std::string WordDefinitions::Wrap(const std::string& p_text, std::size_t p_width) {
    std::istringstream words(p_text);
    std::string out;
    std::string line;
    std::string word;
    while (words >> word) {
        if (!line.empty() && line.size() + 1 + word.size() > p_width) {
            out += (out.empty() ? "" : "\n") + line;
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
    }
    if (!line.empty()) {
        out += (out.empty() ? "" : "\n") + line;
    }
    return out;
}

} // namespace Tessory::Data
