// Searches the look back's first row over the word lists of a data folder and writes it
// where the game reads it (FIRST_ROW_FILE under the data folder):
//   fivefold-firstrow [DATA_DIR]   (the source tree's data/ by default)
// Run it again whenever a list changes: the game ignores a file made from other lists.

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/GameAnalysis.h"
#include "core/LevelsDatabaseSO.h"
#include "core/WordsDictionarySO.h"

int main(int p_argc, char** p_argv) {
    using Tessory::Managers::GameAnalysis;
    try {
        const std::filesystem::path data = p_argc > 1 ? p_argv[1] : FIVEFOLD_SOURCE_DATA_DIR;
        Tessory::Data::LevelsDatabaseSO levels;
        levels.fileName = "English";
        levels.AddWordsToDatabase(data.string());
        Tessory::Data::WordsDictionarySO words;
        words.fileName = "English";
        words.AddWordsToDatabase(data.string());
        const GameAnalysis analysis(levels.levelsList, words.WordsDatabase());
        const GameAnalysis::Best best = analysis.FirstRowBest();
        if (best.index < 0) {
            std::fprintf(stderr, "fivefold-firstrow: no words in %s\n", data.string().c_str());
            return 1;
        }
        const auto& word = analysis.GuessWords()[static_cast<std::size_t>(best.index)];
        const std::filesystem::path file = data / GameAnalysis::FIRST_ROW_FILE;
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << GameAnalysis::FirstRowJson(analysis.ListsDigest(), std::string(word.begin(), word.end()),
                                          best.sumOfSquares);
        out.close();
        if (!out) {
            std::fprintf(stderr, "fivefold-firstrow: cannot write %s\n", file.string().c_str());
            return 1;
        }
        std::printf("%s\n", file.string().c_str());
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "fivefold-firstrow: %s\n", e.what());
        return 1;
    }
}
