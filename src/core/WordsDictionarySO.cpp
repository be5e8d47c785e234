#include "core/WordsDictionarySO.h"

#include "core/WordListFile.h"

#include <spdlog/spdlog.h>

namespace Tessory::Data {

void WordsDictionarySO::SetWordsDatabase(std::vector<std::string> p_words) {
    std::unordered_set<std::string, WordHash, std::equal_to<>> index(p_words.begin(), p_words.end());
    _wordsDatabase = std::move(p_words);
    _wordsIndex = std::move(index);
}

bool WordsDictionarySO::DoesWordExist(std::string_view p_Word) const {
    return _wordsIndex.find(p_Word) != _wordsIndex.end();
}

void WordsDictionarySO::AddWordsToDatabase(const std::filesystem::path& p_streamingAssetsPath) {
    if (fileName.empty()) {
        spdlog::error("[WordsDatabase] FileName is empty");
        return;
    }
    SetWordsDatabase(
        WordListFile::ReadUpperCaseLines(p_streamingAssetsPath / FOLDER_NAME / (fileName + ".txt")));
}

} // namespace Tessory::Data
