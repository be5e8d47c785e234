/*
 * Works out, for each guess of a game, how many words were still possible before and after it, and
 * which dictionary word would have left the fewest on average. Search first filters the level
 * words guess by guess, then looks for the best guess of each row, in steps of a limited number of
 * units so that a caller can spread the work. One unit is one colouring compared by Pattern. The
 * first row's search covers the whole level list and does not depend on the game, so its result is
 * shared under _firstRowMutex and can also come from a file.
 */
#include "core/GameAnalysis.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <fstream>
#include <limits>
#include <unordered_set>

namespace Tessory::Managers {

namespace {
// Place values of a colouring read as a base 3 number, the first letter being the lowest digit.
// Five right places give 2 * (1 + 3 + 9 + 27 + 81) = 242, the largest pattern.
constexpr int POWERS[5] = {1, 3, 9, 27, 81};

std::string Text(const GameAnalysis::Word& p_word) {
    return std::string(p_word.begin(), p_word.end());
}

// As many of p_left as a budget of p_units allows.
std::size_t Portion(std::size_t p_left, std::int64_t p_units) {
    // Zero and below are handled before the cast, which would turn a negative budget into a huge
    // one.
    return p_units <= 0 ? 0
                        : static_cast<std::size_t>(
                              std::min<std::uint64_t>(p_left, static_cast<std::uint64_t>(p_units)));
}
} // namespace

float GameAnalysis::Progress::Fraction() const {
    // At least 1, so a total not yet set does not divide by zero. The clamp below matters as
    // FindBestGuess adds to done without setting total.
    const auto all = std::max<std::int64_t>(total.load(), 1);
    return std::clamp(static_cast<float>(done.load()) / static_cast<float>(all), 0.0f, 1.0f);
}

// Accepts only A to Z in the exact length, because Pattern uses each letter minus 'A' as an index.
// On false p_word may already be partly overwritten.
bool GameAnalysis::ToWord(std::string_view p_text, Word& p_word) {
    if (p_text.size() != p_word.size()) {
        return false;
    }
    for (std::size_t i = 0; i < p_word.size(); ++i) {
        if (p_text[i] < 'A' || p_text[i] > 'Z') {
            return false;
        }
        p_word[i] = p_text[i];
    }
    return true;
}

// Both lists keep their order and the first of any duplicates. The order counts: Best::index
// points into _guessWords, and ties between guesses depend on it.
GameAnalysis::GameAnalysis(const std::vector<std::string>& p_levelWords,
                           const std::vector<std::string>& p_guessWords) {
    std::unordered_set<std::string_view> seen;
    auto add = [&seen](const std::vector<std::string>& p_from, std::vector<Word>& p_to) {
        // Cleared for each list, so a word may stand in both. The views point into p_from, which
        // outlives their use.
        seen.clear();
        p_to.reserve(p_from.size());
        for (const std::string& text : p_from) {
            Word word{};
            if (ToWord(text, word) && seen.insert(text).second) {
                p_to.push_back(word);
            }
        }
    };
    add(p_levelWords, _levelWords);
    add(p_guessWords, _guessWords);
}

// Right places are settled first, and only the answer's other letters go into left, so a repeated
// letter is not coloured more often than the answer holds it. LLAMA against LEMON: the first L is
// right (2), the second L finds none left (0), M is elsewhere (1), giving 2 * 1 + 1 * 27 = 29.
int GameAnalysis::Pattern(const Word& p_guess, const Word& p_answer) {
    int left[26] = {};
    int digits[5] = {};
    for (int i = 0; i < 5; ++i) {
        if (p_guess[i] == p_answer[i]) {
            digits[i] = 2;
        } else {
            left[p_answer[i] - 'A'] += 1;
        }
    }
    int pattern = 0;
    for (int i = 0; i < 5; ++i) {
        if (digits[i] == 0 && left[p_guess[i] - 'A'] > 0) {
            left[p_guess[i] - 'A'] -= 1;
            digits[i] = 1;
        }
        pattern += digits[i] * POWERS[i];
    }
    return pattern;
}

// Goes on from where p_search stopped and returns true once every guess has been tried, so
// p_possible must be the same set on each call for one search. A guess is scored by how it splits
// the set into colourings: four words split 2, 1, 1 score 4 + 1 + 1 = 6, while four left together
// score 16. The lowest sum wins.
bool GameAnalysis::AdvanceBest(BestSearch& p_search, const std::vector<Word>& p_possible,
                               std::int64_t& p_units) const {
    const std::size_t words = p_possible.size();
    while (p_search.guess < _guessWords.size()) {
        // Tested only while guesses remain, so a search that ends on its very last unit still
        // reports that it is done.
        if (p_units <= 0) {
            return false;
        }
        const Word& guess = _guessWords[p_search.guess];
        const std::size_t end = p_search.word + Portion(words - p_search.word, p_units);
        for (std::size_t w = p_search.word; w < end; ++w) {
            p_search.counts[Pattern(guess, p_possible[w])] += 1;
        }
        p_units -= static_cast<std::int64_t>(end - p_search.word);
        p_search.word = end;
        if (end < words) {
            // Stopped in the middle of a guess: counts and word stay as they are, and the next
            // call continues with the next word.
            return false;
        }
        std::int64_t sum = 0;
        for (const std::int64_t count : p_search.counts) {
            sum += count * count;
        }
        Best& best = p_search.found;
        // Only the guess itself colours as five right places: the guess may be the answer.
        const bool isPossible = p_search.counts[SOLVED] > 0;
        // On equal sums the earlier guess stays, unless it cannot be the answer and the new one
        // can.
        if (best.index < 0 || sum < best.sumOfSquares ||
            (sum == best.sumOfSquares && isPossible && !p_search.foundIsPossible)) {
            best.index = static_cast<int>(p_search.guess);
            best.sumOfSquares = sum;
            p_search.foundIsPossible = isPossible;
        }
        std::fill(std::begin(p_search.counts), std::end(p_search.counts), 0);
        p_search.word = 0;
        ++p_search.guess;
    }
    return true;
}

GameAnalysis::Best GameAnalysis::FindBestGuess(const std::vector<Word>& p_possible,
                                               Progress* p_progress) const {
    // An empty set would make the batch 0, and AdvanceBest would then never move on.
    if (p_possible.empty()) {
        return {};
    }
    // 64 guesses at a time between looks at the stop flag.
    const std::int64_t batch = 64 * static_cast<std::int64_t>(p_possible.size());
    BestSearch search;
    for (;;) {
        if (p_progress != nullptr && p_progress->stop.load(std::memory_order_relaxed)) {
            break;
        }
        std::int64_t units = batch;
        const bool done = AdvanceBest(search, p_possible, units);
        if (p_progress != nullptr) {
            // Only the units really used are added, as the last batch is seldom full.
            p_progress->done.fetch_add(batch - units, std::memory_order_relaxed);
        }
        if (done) {
            break;
        }
    }
    return search.found;
}

GameAnalysis::Search::Search(const GameAnalysis& p_analysis, const std::string& p_levelWord,
                             const std::vector<std::string>& p_guesses, Progress* p_progress)
    : _analysis(p_analysis), _progress(p_progress) {
    if (!ToWord(p_levelWord, _answer)) {
        return;
    }
    std::vector<Word> possible = _analysis._levelWords;
    _isListed = std::find(possible.begin(), possible.end(), _answer) != possible.end();
    if (!_isListed) {
        // With the answer in the first set, no later set is empty: the answer always colours a
        // guess as itself, so it passes each filter.
        possible.push_back(_answer);
    }
    {
        const std::lock_guard lock(_analysis._firstRowMutex);
        // Noted once, so that StartRows can leave the first row out of the total when its result
        // is already there.
        _hadFirstRow = _analysis._firstRowBest.has_value();
    }
    for (const std::string& text : p_guesses) {
        Word guess{};
        // A guess that is not a valid word is dropped and gets no row.
        if (ToWord(text, guess)) {
            _guesses.push_back(guess);
        }
    }
    // _sets[r] holds the words possible before guess r and _sets[r + 1] those after it, hence one
    // more set than guesses.
    _sets.reserve(_guesses.size() + 1);
    _sets.push_back(std::move(possible));
    _sets.emplace_back();
    _phase = Phase::Filter;
    if (_guesses.empty()) {
        StartRows();
    }
}

// All filtering comes before any search, since the progress total needs the sizes of all the sets.
// The place reached is kept in members (_phase, _row, _scan, _searching, _best), so a call can end
// anywhere and the next one carries on. Returns true while work is left.
bool GameAnalysis::Search::Step(std::int64_t p_units) {
    // At least one unit, or a caller looping until false could wait forever.
    std::int64_t units = std::max<std::int64_t>(p_units, 1);
    const std::int64_t budget = units;
    while (_phase != Phase::Done) {
        if (_progress != nullptr && _progress->stop.load(std::memory_order_relaxed)) {
            _phase = Phase::Done;
            break;
        }
        if (_phase == Phase::Filter) {
            // The words of _sets[_row] that colour guess _row as the answer does.
            if (units <= 0) {
                break;
            }
            const Word& guess = _guesses[_row];
            const int seen = Pattern(guess, _answer);
            const std::vector<Word>& before = _sets[_row];
            std::vector<Word>& after = _sets[_row + 1];
            const std::size_t count = Portion(before.size() - _scan, units);
            for (const std::size_t end = _scan + count; _scan < end; ++_scan) {
                if (Pattern(guess, before[_scan]) == seen) {
                    after.push_back(before[_scan]);
                }
            }
            units -= static_cast<std::int64_t>(count);
            if (_scan < before.size()) {
                // Back to the top, where the used-up budget ends the call.
                continue;
            }
            _scan = 0;
            if (++_row < _guesses.size()) {
                // The next filter writes into this new set.
                _sets.emplace_back();
            } else {
                StartRows();
            }
            continue;
        }
        // While a search is under way BeginRow is not asked again and _best is not reset, even
        // across calls.
        if (!_searching) {
            if (_row == _guesses.size()) {
                if (_progress != nullptr) {
                    // The first row may have been counted in the total and then been supplied by
                    // another search, so done is brought up to the total here.
                    _progress->done = _progress->total.load();
                }
                _phase = Phase::Done;
                break;
            }
            if (BeginRow()) {
                continue;
            }
            _searching = true;
            _best = BestSearch{};
        }
        const std::int64_t before = units;
        const bool found = _analysis.AdvanceBest(_best, _sets[_row], units);
        if (_progress != nullptr) {
            _progress->done.fetch_add(before - units, std::memory_order_relaxed);
        }
        if (!found) {
            break;
        }
        _searching = false;
        // Shared only when the set is exactly the level list. With an unlisted answer added, the
        // sums would not hold for other games.
        if (_row == 0 && _isListed) {
            const std::lock_guard lock(_analysis._firstRowMutex);
            _analysis._firstRowBest = _best.found;
        }
        FinishRow(_best.found);
    }
    _units += budget - units;
    return _phase != Phase::Done;
}

void GameAnalysis::Search::StartRows() {
    // Only the rows with more than one word left need a search; the first row's set is the
    // whole list, the largest, and known beforehand once searched.
    if (_progress != nullptr) {
        std::int64_t total = 0;
        for (std::size_t r = 0; r < _guesses.size(); ++r) {
            if (_sets[r].size() > 1 && !(r == 0 && _isListed && _hadFirstRow)) {
                total += static_cast<std::int64_t>(_sets[r].size()) *
                         static_cast<std::int64_t>(_analysis._guessWords.size());
            }
        }
        // At least 1, so that a game needing no search still ends at a fraction of 1. The total
        // counts search units only: a set of 40 words against 10000 guesses adds 400000.
        _progress->total = std::max<std::int64_t>(total, 1);
        _progress->done = 0;
    }
    _phase = Phase::Rows;
    _row = 0;
}

// Finishes a row that needs no search and returns true, or returns false to have Step search it.
bool GameAnalysis::Search::BeginRow() {
    const std::vector<Word>& possible = _sets[_row];
    // The one word left is itself the best guess. It is taken from the set because it need not be
    // in _guessWords, which FinishRow's index refers to.
    if (possible.size() == 1) {
        Row row;
        row.guess = Text(_guesses[_row]);
        row.possibleBefore = 1;
        row.bestGuess = Text(possible.front());
        row.bestExpected = 1;
        row.possibleAfter = static_cast<int>(_sets[_row + 1].size());
        _rows.push_back(std::move(row));
        ++_row;
        return true;
    }
    if (possible.empty()) {
        FinishRow(Best{});
        return true;
    }
    if (_row == 0 && _isListed) {
        std::optional<Best> known;
        {
            const std::lock_guard lock(_analysis._firstRowMutex);
            known = _analysis._firstRowBest;
        }
        if (known) {
            FinishRow(*known);
            return true;
        }
    }
    return false;
}

// The expected number left is the sum of squares over the set's size: ten words split 5, 3, 2 give
// 38 / 10 = 3.8. A negative index means no best guess, and those two fields keep their defaults.
void GameAnalysis::Search::FinishRow(const Best& p_best) {
    const std::vector<Word>& possible = _sets[_row];
    Row row;
    row.guess = Text(_guesses[_row]);
    row.possibleBefore = static_cast<int>(possible.size());
    if (p_best.index >= 0) {
        row.bestGuess = Text(_analysis._guessWords[static_cast<std::size_t>(p_best.index)]);
        row.bestExpected = static_cast<double>(p_best.sumOfSquares) / static_cast<double>(possible.size());
    }
    row.possibleAfter = static_cast<int>(_sets[_row + 1].size());
    _rows.push_back(std::move(row));
    // Moved on last, as everything above reads the sets by _row.
    ++_row;
}

std::vector<GameAnalysis::Row> GameAnalysis::Analyse(const std::string& p_levelWord,
                                                     const std::vector<std::string>& p_guesses,
                                                     Progress* p_progress) const {
    Search search(*this, p_levelWord, p_guesses, p_progress);
    // With this budget a row's whole search runs between two looks at the stop flag.
    while (search.Step(std::numeric_limits<std::int64_t>::max())) {
    }
    return search.TakeRows();
}

} // namespace Tessory::Managers

namespace Tessory::Managers {

std::uint64_t GameAnalysis::ListsDigest() const {
    // FNV-1a over both lists in order, each closed by a separator.
    std::uint64_t hash = 14695981039346656037ULL;
    const auto mix = [&hash](char p_byte) {
        hash ^= static_cast<unsigned char>(p_byte);
        hash *= 1099511628211ULL;
    };
    for (const std::vector<Word>* list : {&_levelWords, &_guessWords}) {
        for (const Word& word : *list) {
            for (const char letter : word) {
                mix(letter);
            }
        }
        // Without it, moving the last level word to the front of the guess list would leave the
        // digest unchanged.
        mix('\n');
    }
    return hash;
}

// The lock is not held during the search, so others are not kept waiting. Two callers may both
// search, but they store the same result.
GameAnalysis::Best GameAnalysis::FirstRowBest() const {
    {
        const std::lock_guard lock(_firstRowMutex);
        if (_firstRowBest) {
            return *_firstRowBest;
        }
    }
    const Best best = FindBestGuess(_levelWords, nullptr);
    const std::lock_guard lock(_firstRowMutex);
    _firstRowBest = best;
    return best;
}

std::string GameAnalysis::FirstRowJson(std::uint64_t p_digest, const std::string& p_guess,
                                       std::int64_t p_sumOfSquares) {
    // The digest is written as text padded to 16 hex digits, the same form ReadFirstRow compares
    // with.
    return nlohmann::json{{"lists", fmt::format("{:016x}", p_digest)},
                          {"bestGuess", p_guess},
                          {"sumOfSquares", p_sumOfSquares}}
               .dump(2) +
           "\n";
}

// Sets the shared first row only when every check passes. On a failure, thrown errors included, it
// stays as it was and false is returned.
bool GameAnalysis::ReadFirstRow(const std::filesystem::path& p_file) const {
    std::string why;
    try {
        std::ifstream in(p_file, std::ios::binary);
        if (!in) {
            why = "it cannot be read";
        } else {
            const nlohmann::json json = nlohmann::json::parse(in);
            const std::string guess = json.at("bestGuess").get<std::string>();
            const auto sumOfSquares = json.at("sumOfSquares").get<std::int64_t>();
            Word word{};
            // The file names the guess by its letters, so its index is looked up in this object's
            // own list.
            const auto found = ToWord(guess, word) ? std::find(_guessWords.begin(), _guessWords.end(), word)
                                                   : _guessWords.end();
            // The sum holds only for the lists it was computed from, so a differing digest rules
            // the file out.
            if (json.at("lists").get<std::string>() != fmt::format("{:016x}", ListsDigest())) {
                why = "it was made from other word lists";
            } else if (found == _guessWords.end() || sumOfSquares <= 0) {
                why = "its guess is not in the dictionary";
            } else {
                const std::lock_guard lock(_firstRowMutex);
                _firstRowBest = Best{static_cast<int>(found - _guessWords.begin()), sumOfSquares};
                return true;
            }
        }
    } catch (const std::exception& e) {
        why = e.what();
    }
    spdlog::info("[GameAnalysis] The first row's file {} is not used ({}): the look back searches it",
                 p_file.filename().string(), why);
    return false;
}

} // namespace Tessory::Managers
