#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Tessory::Managers {

// A look back at a finished game: for each played row, how many level words were still
// possible before and after it, and the guess from the whole dictionary that would have
// left the fewest words on average at that point. Pure and thread-free; the screen runs it
// in the background (Search: in bounded steps, so that a browser can run it between frames).
class GameAnalysis {
public:
    using Word = std::array<char, 5>;
    // The colours of a guess as one number: digit i in base 3 is position i, 0 not in the
    // word, 1 elsewhere, 2 right place. 242 is five right places.
    static constexpr int PATTERNS = 243;
    static constexpr int SOLVED = 242;

    struct Row {
        std::string guess;
        int possibleBefore = 0;
        int possibleAfter = 0;
        // Empty when no word was possible before the row.
        std::string bestGuess;
        // Words left on average after the best guess, the answer drawn evenly from the
        // words still possible.
        double bestExpected = 0;
        friend bool operator==(const Row&, const Row&) = default;
    };

    struct Progress {
        std::atomic<std::int64_t> done{0};
        std::atomic<std::int64_t> total{1};
        std::atomic<bool> stop{false};
        float Fraction() const;
    };

    // Entries that are not five letters A to Z are left out; a level word that is not in
    // p_levelWords is possible all the same (an old saved board keeps its own word).
    GameAnalysis(const std::vector<std::string>& p_levelWords, const std::vector<std::string>& p_guessWords);

    static bool ToWord(std::string_view p_text, Word& p_word);
    // The game's own colouring: right places first, then the remaining copies left to right.
    static int Pattern(const Word& p_guess, const Word& p_answer);

    // One entry per playable guess. Stops early, with what it has, when p_progress.stop is set.
    std::vector<Row> Analyse(const std::string& p_levelWord, const std::vector<std::string>& p_guesses,
                             Progress* p_progress = nullptr) const;

    // The guess that leaves the fewest of p_possible on average: the lowest sum of squared
    // group sizes; ties go to a word that may be the answer, then to the earlier word.
    struct Best {
        int index = -1; // into the dictionary
        std::int64_t sumOfSquares = 0;
    };
    Best FindBestGuess(const std::vector<Word>& p_possible, Progress* p_progress) const;

    // The first row's best guess depends on the two lists alone, so it can be found once, by
    // tools/firstrow, and shipped: a small JSON file with the lists' digest.
    static constexpr const char* FIRST_ROW_FILE = "WordsDatabase/English.firstrow.json";
    std::uint64_t ListsDigest() const;
    // Searches it now unless known.
    Best FirstRowBest() const;
    // The file's guess becomes the first row's; a file that is missing, unreadable or made
    // from other lists is ignored with a log line (the search finds the row as before).
    bool ReadFirstRow(const std::filesystem::path& p_file) const;
    static std::string FirstRowJson(std::uint64_t p_digest, const std::string& p_guess,
                                    std::int64_t p_sumOfSquares);

private:
    // The search for one set's best guess, resumable: guess after guess, word after word.
    struct BestSearch {
        std::size_t guess = 0;
        std::size_t word = 0;
        std::int64_t counts[PATTERNS] = {};
        Best found;
        bool foundIsPossible = false;
    };

public:
    // Analyse in steps. The unit of work is one colouring (Pattern) of a guess against a
    // word: a step does at most its budget of them and a constant amount beside them, so a
    // step's time does not grow with the lists. Run to the end, the rows are exactly
    // Analyse's, and p_progress (optional) is filled as Analyse fills it. The analysis must
    // outlive the search.
    class Search {
    public:
        Search(const GameAnalysis& p_analysis, const std::string& p_levelWord,
               const std::vector<std::string>& p_guesses, Progress* p_progress = nullptr);

        // At most p_units colourings (at least one while any remains); true while more
        // remains. Ends at once, with the rows finished so far, when p_progress.stop is set.
        bool Step(std::int64_t p_units);
        // Colourings done so far, over every step.
        std::int64_t Units() const { return _units; }
        std::vector<Row> TakeRows() { return std::exchange(_rows, {}); }

    private:
        // Every row's set first (the progress needs their sizes), then the rows' searches.
        enum class Phase { Filter, Rows, Done };

        void StartRows();
        // Begins row _row; false when it needs a search.
        bool BeginRow();
        void FinishRow(const Best& p_best);

        const GameAnalysis& _analysis;
        Progress* _progress;
        Word _answer{};
        std::vector<Word> _guesses;
        // _sets[r]: the words possible before row r, and one more set after the last row.
        std::vector<std::vector<Word>> _sets;
        bool _isListed = false;
        bool _hadFirstRow = false;
        Phase _phase = Phase::Done;
        std::size_t _row = 0;
        std::size_t _scan = 0; // the filter's next word in _sets[_row]
        bool _searching = false;
        BestSearch _best;
        std::int64_t _units = 0;
        std::vector<Row> _rows;
    };

    const std::vector<Word>& LevelWords() const { return _levelWords; }
    const std::vector<Word>& GuessWords() const { return _guessWords; }

private:
    // Advances p_search over p_possible by at most p_units colourings (what it does is taken
    // from p_units); true once every guess has been tried.
    bool AdvanceBest(BestSearch& p_search, const std::vector<Word>& p_possible, std::int64_t& p_units) const;

    std::vector<Word> _levelWords;
    std::vector<Word> _guessWords;
    // Before the first row every level word is possible, so its best guess is the same in
    // every game: searched once.
    mutable std::mutex _firstRowMutex;
    mutable std::optional<Best> _firstRowBest;
};

} // namespace Tessory::Managers
