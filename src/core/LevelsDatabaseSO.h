#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace Tessory::Data {

// The ordered level words: entry k is the hidden word of level k + 1.
class LevelsDatabaseSO {
public:
    static constexpr const char* FOLDER_NAME = "LevelsDatabase";

    // Base name of the source file under <streaming assets>/LevelsDatabase, without ".txt".
    std::string fileName;
    std::vector<std::string> levelsList;

    // The word of the 1-based level number. Past the end of the list every call draws a
    // random entry anew. Levels below 1 get the word of level 1 and an empty list gives an
    // empty word, each with an error line: both mean broken progress or data.
    std::string GetLevelWord(int p_LevelIndex) const;

    // Replaces the list with the upper-cased lines of the source file, unfiltered.
    // Logs "[WordsDatabase] FileName is empty" and keeps the list when fileName is empty;
    // throws std::runtime_error, keeping the list, when the file cannot be read.
    void AddWordsToDatabase(const std::filesystem::path& p_streamingAssetsPath);
};

} // namespace Tessory::Data
