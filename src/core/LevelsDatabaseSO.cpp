/*
 * Reads the level words from a text file and hands them out by level number. The list is replaced
 * as a whole and then checked only to report bad words; they stay in it, so the words after them
 * keep their level numbers.
 */
#include "core/LevelsDatabaseSO.h"

#include "core/WordListFile.h"

#include <algorithm>
#include <random>

#include <spdlog/spdlog.h>

namespace Tessory::Data {

namespace {

std::mt19937& RandomGenerator() {
    // Seeded once, on first use; later draws continue the same sequence.
    static std::mt19937 generator{std::random_device{}()};
    return generator;
}

} // namespace

std::string LevelsDatabaseSO::GetLevelWord(int p_LevelIndex) const {
    const size_t count = levelsList.size();
    if (count == 0) {
        spdlog::error("[LevelsDatabase] The level list is empty");
        return {};
    }
    if (p_LevelIndex < 1) {
        spdlog::error("[LevelsDatabase] Level {} is below 1, the word of level 1 is used", p_LevelIndex);
        return levelsList.front();
    }
    // With 3 words, level 3 gives entry 2, while level 4 goes on to the draw over entries 0 to 2.
    // Levels below 1 have already returned, so the cast cannot wrap.
    if (count >= static_cast<size_t>(p_LevelIndex)) {
        return levelsList[static_cast<size_t>(p_LevelIndex) - 1];
    }
    std::uniform_int_distribution<size_t> pick(0, count - 1);
    return levelsList[pick(RandomGenerator())];
}

void LevelsDatabaseSO::AddWordsToDatabase(const std::filesystem::path& p_streamingAssetsPath) {
    if (fileName.empty()) {
        spdlog::error("[WordsDatabase] FileName is empty");
        return;
    }
    levelsList = WordListFile::ReadUpperCaseLines(p_streamingAssetsPath / FOLDER_NAME / (fileName + ".txt"));

    // The list is taken as it is, but the board can only play five letters A-Z: say so early.
    const auto bad = std::find_if_not(levelsList.begin(), levelsList.end(), WordListFile::IsPlayableWord);
    // The 0-based position of the first bad word plus 1 is its level number.
    if (bad != levelsList.end()) {
        spdlog::error("[LevelsDatabase] {} of {} level words are not five letters A-Z, the first is \"{}\" "
                      "(level {})",
                      std::count_if(levelsList.begin(), levelsList.end(),
                                    [](const std::string& w) { return !WordListFile::IsPlayableWord(w); }),
                      levelsList.size(), *bad, bad - levelsList.begin() + 1);
    }
}

} // namespace Tessory::Data
