#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace Tessory::Data {

// Every word accepted as a guess.
class WordsDictionarySO {
public:
    static constexpr const char* FOLDER_NAME = "WordsDatabase";

    // Base name of the source file under <streaming assets>/WordsDatabase, without ".txt".
    std::string fileName;

    // The list in file order. It is only set through SetWordsDatabase or
    // AddWordsToDatabase, which keep the lookup index in step with it.
    const std::vector<std::string>& WordsDatabase() const { return _wordsDatabase; }
    void SetWordsDatabase(std::vector<std::string> p_words);

    // True exactly when the list holds an entry equal to p_Word (case-sensitive, untrimmed),
    // in constant time.
    bool DoesWordExist(std::string_view p_Word) const;

    // Replaces the list with the upper-cased lines of the source file, unfiltered.
    // Logs "[WordsDatabase] FileName is empty" and keeps the list when fileName is empty;
    // throws std::runtime_error, keeping the list, when the file cannot be read.
    void AddWordsToDatabase(const std::filesystem::path& p_streamingAssetsPath);

private:
    struct WordHash {
        using is_transparent = void;
        size_t operator()(std::string_view p_word) const { return std::hash<std::string_view>{}(p_word); }
    };

    std::vector<std::string> _wordsDatabase;
    std::unordered_set<std::string, WordHash, std::equal_to<>> _wordsIndex;
};

} // namespace Tessory::Data
