#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Tessory::Data {

// Up to three short meanings for each level word that has one, the most used first, shipped
// as <streaming assets>/Definitions/<name>.txt: one "WORD<TAB>part of speech<TAB>definition"
// a line, a word's lines in that order, "#" comments allowed.
class WordDefinitions {
public:
    static constexpr const char* FOLDER_NAME = "Definitions";
    // Larger files are damage, not data.
    static constexpr std::size_t MAX_FILE_BYTES = 4u << 20;
    static constexpr std::size_t MAX_DEFINITION_BYTES = 400;
    static constexpr std::size_t MAX_SENSES = 3;

    struct Entry {
        std::string partOfSpeech;
        std::string definition;
    };

    // Replaces the entries with the file's. Lines that are not a word of five letters A to
    // Z, a known part of speech and a definition of printable text are skipped, and so are
    // a word's lines after its MAX_SENSES; returns how many were. Throws
    // std::runtime_error, keeping nothing, when the file cannot be read.
    std::size_t Load(const std::filesystem::path& p_streamingAssetsPath, const std::string& p_fileName);
    std::size_t Parse(std::string_view p_text);

    // The word's most used meaning; null for a word without one.
    const Entry* Find(std::string_view p_word) const;
    // Its meanings, the most used first; empty for a word without one.
    const std::vector<Entry>& Senses(std::string_view p_word) const;
    // "noun: a large bird" for the most used meaning, empty for a word without one.
    std::string Describe(std::string_view p_word) const;
    // Every meaning as Describe gives the first, each wrapped to p_width (see Wrap), with an
    // empty line between two.
    std::string DescribeAll(std::string_view p_word, std::size_t p_width) const;
    // Words with a meaning.
    std::size_t Size() const { return _entries.size(); }

    // p_text broken at spaces into lines of at most p_width bytes; a longer word is cut into
    // lines of its own, between two UTF-8 characters.
    static std::string Wrap(const std::string& p_text, std::size_t p_width);

private:
    std::unordered_map<std::string, std::vector<Entry>> _entries;
};

} // namespace Tessory::Data
