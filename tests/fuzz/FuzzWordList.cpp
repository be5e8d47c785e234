// Word-list files as the game reads them. Properties: at most one entry a line, none holding
// a line break or a lower-case letter; a playable word is exactly five letters A to Z.
#include <algorithm>
#include <cstdint>

#include "FuzzSupport.h"
#include "core/WordListFile.h"
#include "platform/io/FileIO.h"

using Tessory::Data::WordListFile;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* p_data, std::size_t p_size) {
    const std::string_view text = fuzz::Text(p_data, p_size);
    const auto file = fuzz::Scratch() / "English.txt";
    engine::FileIO::WriteAtomic(file, text);
    std::vector<std::string> words;
    try {
        words = WordListFile::ReadUpperCaseLines(file);
    } catch (const std::exception&) {
        return 0; // a clear error is allowed; a crash is not
    }
    // A line ends at LF, CR or CR LF.
    const auto breaks =
        std::count_if(text.begin(), text.end(), [](char c) { return c == '\n' || c == '\r'; });
    fuzz::Check(words.size() <= static_cast<std::size_t>(breaks) + 1, "at most one entry a line");
    for (const std::string& word : words) {
        fuzz::Check(word.find_first_of("\r\n") == std::string::npos, "no entry holds a line break", word);
        fuzz::Check(std::none_of(word.begin(), word.end(), [](char c) { return c >= 'a' && c <= 'z'; }),
                    "entries are upper case", word);
        if (WordListFile::IsPlayableWord(word)) {
            fuzz::Check(word.size() == 5 && std::all_of(word.begin(), word.end(),
                                                        [](char c) { return c >= 'A' && c <= 'Z'; }),
                        "a playable word is five letters A to Z", word);
        }
    }
    return 0;
}
