#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/io/WorkQueue.h"

namespace Tessory::Data {

// Every word accepted as a guess.
class WordsDictionarySO {
public:
    static constexpr const char* FOLDER_NAME = "WordsDatabase";

    // Base name of the source file under <streaming assets>/WordsDatabase, without ".txt".
    std::string fileName;

    WordsDictionarySO() = default;
    // Waits for a read still running in the background.
    ~WordsDictionarySO();
    WordsDictionarySO(const WordsDictionarySO&) = delete;
    WordsDictionarySO& operator=(const WordsDictionarySO&) = delete;

    // The list in file order. It is only set through SetWordsDatabase or
    // AddWordsToDatabase, which keep the lookup index in step with it.
    const std::vector<std::string>& WordsDatabase() const;
    void SetWordsDatabase(std::vector<std::string> p_words);

    // True exactly when the list holds an entry equal to p_Word (case-sensitive, untrimmed).
    bool DoesWordExist(std::string_view p_Word) const;

    // Replaces the list with the upper-cased lines of the source file, unfiltered.
    // Logs "[WordsDatabase] FileName is empty" and keeps the list when fileName is empty;
    // throws std::runtime_error, keeping the list, when the file cannot be read.
    void AddWordsToDatabase(const std::filesystem::path& p_streamingAssetsPath);

    // The same read on a worker thread, so that it overlaps the first frame. Every accessor
    // above (and FinishLoading) waits for it, so a guess is always judged against the whole
    // file. p_onLoaded runs on the thread that takes the list in, with the reason the file
    // could not be read (the list is then kept) or an empty string.
    void AddWordsToDatabaseInBackground(const std::filesystem::path& p_streamingAssetsPath,
                                        std::function<void(const std::string& p_error)> p_onLoaded);
    // Takes in the background read's list, waiting for it if needed; nothing when none runs.
    void FinishLoading() const;

private:
    // The words as given, and their index: five letters A to Z packed into 25 bits, sorted
    // (11 thousand words in 45 KiB, against 650 KiB as a hash set of strings); anything
    // else, sorted as text.
    struct Lists {
        std::vector<std::string> words;
        std::vector<std::uint32_t> playable;
        std::vector<std::string> others;
    };
    static Lists Index(std::vector<std::string> p_words);

    mutable Lists _lists;
    mutable std::future<Lists> _pending;
    // Reads beside the first frame (a thread on the desktop, slices in the browser).
    mutable std::unique_ptr<engine::WorkQueue> _loader;
    mutable std::function<void(const std::string&)> _onLoaded;
};

} // namespace Tessory::Data
