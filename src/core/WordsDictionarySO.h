#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/WordListFile.h"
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

    // The list in file order, made at each call from the words kept end to end. It is only
    // set through SetWordsDatabase or AddWordsToDatabase, which keep the lookup index in step
    // with it.
    std::vector<std::string> WordsDatabase() const;
    // Whether the list holds a word the board can play (WordListFile::IsPlayableWord).
    bool HoldsPlayableWord() const;
    void SetWordsDatabase(const std::vector<std::string>& p_words);

    // True exactly when the list holds an entry equal to p_Word (case-sensitive, untrimmed).
    bool DoesWordExist(std::string_view p_Word) const;

    // Replaces the list with the upper-cased lines of the source file, unfiltered.
    // Logs "[WordsDatabase] FileName is empty" and keeps the list when fileName is empty;
    // throws std::runtime_error, keeping the list, when the file cannot be read.
    void AddWordsToDatabase(const std::filesystem::path& p_streamingAssetsPath);

    // The same read in the background (Loader's steps: a thread on the desktop, slices in the
    // browser), so that it overlaps the first frames; once read, the main thread takes the
    // list in at its next turn. Every accessor above (and FinishLoading) waits for the read
    // if it has not ended, so a guess is always judged against the whole file. p_onLoaded
    // runs on the thread that takes the list in, with the reason the file could not be read
    // (the list is then kept) or an empty string.
    // p_queue: the queue to read on (tests); the build's kind of queue otherwise.
    void AddWordsToDatabaseInBackground(const std::filesystem::path& p_streamingAssetsPath,
                                        std::function<void(const std::string& p_error)> p_onLoaded,
                                        std::unique_ptr<engine::WorkQueue> p_queue = nullptr);
    // Takes in the background read's list, waiting for it if needed; nothing when none runs.
    void FinishLoading() const;

    // The words as given, end to end, and their index: five letters A to Z packed into 25 bits, sorted
    // (11 thousand words in 45 KiB, against 650 KiB as a hash set of strings); anything
    // else, sorted as text.
    struct Lists {
        JoinedLines words;
        std::vector<std::uint32_t> playable;
        std::vector<std::string> others;
        friend bool operator==(const Lists&, const Lists&) = default;
    };

    // A source file read and indexed in steps, each of at most a budget of units: a byte
    // read or scanned, a word indexed, a step of a sort (none for a list already in order).
    // Run to the end it gives exactly the lists of the whole read, and throws what it throws.
    class Loader {
    public:
        // About a tenth of a millisecond a step on a desktop.
        static constexpr std::size_t STEP_UNITS = 1 << 13;

        explicit Loader(std::filesystem::path p_file) : _reader(std::move(p_file)) {}
        explicit Loader(const std::vector<std::string>& p_words);
        // True while more remains; at least one unit a step.
        bool Step(std::size_t p_units);
        // Units done so far, over every step.
        std::size_t Units() const { return _units; }
        Lists TakeLists() { return std::exchange(_lists, {}); }

    private:
        enum class Phase { Read, Index, SortPlayable, SortOthers, Done };
        // A heap sort, one heap operation a unit: true when sorted.
        struct Sort {
            std::size_t heap = 0;
            bool built = false;
            bool inOrder = true; // nothing to do
        };
        template <typename T>
        static bool SortStep(std::vector<T>& p_items, Sort& p_sort, std::size_t& p_units);

        WordListFile::LineReader _reader{{}};
        Phase _phase = Phase::Read;
        std::size_t _next = 0;
        Lists _lists;
        Sort _playableSort;
        Sort _othersSort;
        std::size_t _units = 0;
    };

private:
    static Lists Index(const std::vector<std::string>& p_words);

    mutable Lists _lists;
    mutable std::future<Lists> _pending;
    // Reads beside the first frame (a thread on the desktop, slices in the browser).
    mutable std::unique_ptr<engine::WorkQueue> _loader;
    mutable std::function<void(const std::string&)> _onLoaded;
    // Lets the main thread's take-in know that this list still exists.
    std::shared_ptr<char> _alive = std::make_shared<char>();
};

} // namespace Tessory::Data
