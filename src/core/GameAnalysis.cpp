/*
 * Replays a finished game and works out, for each guess, how many words were still possible and
 * which guess would have narrowed them best. Analyse starts with all level words, searches the
 * guess list through FindBestGuess and then keeps only the words that fit the colours the real
 * guess received. Pattern supplies those colours as one number and does nearly all the work. The
 * first row's search is the largest and starts from the same set for listed words, so FirstRowBest
 * remembers its result under a mutex. A Progress object, when given, carries the work done out and
 * a stop request in.
 */
#include "core/GameAnalysis.h"

#include <algorithm>
#include <unordered_set>

namespace Tessory::Managers {

namespace {
// Place values in base 3: five letters with three states each give the patterns 0 to 242.
constexpr int POWERS[5] = {1, 3, 9, 27, 81};

std::string Text(const GameAnalysis::Word& p_word) {
    return std::string(p_word.begin(), p_word.end());
}
} // namespace

float GameAnalysis::Progress::Fraction() const {
    // At least 1, so that a total not yet set does not divide by zero.
    const auto all = std::max<std::int64_t>(total.load(), 1);
    return std::clamp(static_cast<float>(done.load()) / static_cast<float>(all), 0.0f, 1.0f);
}

// Accepts exactly five letters from A to Z. On false p_word may already be partly overwritten, so
// callers must not use it.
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

GameAnalysis::GameAnalysis(const std::vector<std::string>& p_levelWords,
                           const std::vector<std::string>& p_guessWords) {
    std::unordered_set<std::string_view> seen;
    // Keeps the order of each list and drops unusable words and repeats. The set holds views into
    // the source strings, which outlive the call, and is cleared so that a word may stand in both
    // lists.
    auto add = [&seen](const std::vector<std::string>& p_from, std::vector<Word>& p_to) {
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

// Gives each letter 2 for the right place, 1 for elsewhere and 0 for absent. For the guess SPEED
// and the answer ABIDE, the first E and the D get 1 while the second E finds no E left: 9 + 81 =
// 90.
int GameAnalysis::Pattern(const Word& p_guess, const Word& p_answer) {
    int left[26] = {};
    int digits[5] = {};
    for (int i = 0; i < 5; ++i) {
        if (p_guess[i] == p_answer[i]) {
            digits[i] = 2;
        } else {
            // Only answer letters without an exact match are counted. This pass has to finish
            // before the next, or a misplaced letter could use up one that is matched further on.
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

// Counts for each guess how many possible words share each pattern. The sum of the squared counts
// divided by the number of words is the average number left: four words split 2, 1, 1 give 6 / 4 =
// 1.5. The smallest sum wins.
GameAnalysis::Best GameAnalysis::FindBestGuess(const std::vector<Word>& p_possible,
                                               Progress* p_progress) const {
    Best best;
    if (p_possible.empty()) {
        return best;
    }
    std::vector<Word> sortedPossible = p_possible;
    std::sort(sortedPossible.begin(), sortedPossible.end());
    bool bestIsPossible = false;
    std::int64_t counts[PATTERNS];
    for (std::size_t g = 0; g < _guessWords.size(); ++g) {
        // The stop flag and the progress are touched once per 64 guesses to keep atomics out of
        // the inner work. Each block is added in advance, the last with its real size: 130 guesses
        // count as 64, 64 and 2. A stop returns the best found so far.
        if (p_progress != nullptr && (g & 63) == 0) {
            if (p_progress->stop.load(std::memory_order_relaxed)) {
                break;
            }
            p_progress->done.fetch_add(
                static_cast<std::int64_t>(std::min<std::size_t>(64, _guessWords.size() - g)) *
                    static_cast<std::int64_t>(p_possible.size()),
                std::memory_order_relaxed);
        }
        const Word& guess = _guessWords[g];
        std::fill(std::begin(counts), std::end(counts), 0);
        for (const Word& answer : p_possible) {
            counts[Pattern(guess, answer)] += 1;
        }
        std::int64_t sum = 0;
        for (const std::int64_t count : counts) {
            sum += count * count;
        }
        // Only a larger sum is skipped here; an equal one goes on to the tie rule.
        if (best.index >= 0 && sum > best.sumOfSquares) {
            continue;
        }
        const bool isPossible = std::binary_search(sortedPossible.begin(), sortedPossible.end(), guess);
        // On equal sums a guess that could itself be the answer replaces one that could not;
        // otherwise the earlier guess stays.
        if (best.index < 0 || sum < best.sumOfSquares || (isPossible && !bestIsPossible)) {
            best.index = static_cast<int>(g);
            best.sumOfSquares = sum;
            bestIsPossible = isPossible;
        }
    }
    return best;
}

// The stored result has no key, so p_possible must always be the full level list. The lock is not
// held during the search: two threads may both do it, but they arrive at the same result.
GameAnalysis::Best GameAnalysis::FirstRowBest(const std::vector<Word>& p_possible,
                                              Progress* p_progress) const {
    {
        const std::lock_guard lock(_firstRowMutex);
        if (_firstRowBest) {
            return *_firstRowBest;
        }
    }
    const Best best = FindBestGuess(p_possible, p_progress);
    // A stopped search may have seen only part of the guesses, so its result is not remembered.
    if (p_progress == nullptr || !p_progress->stop.load()) {
        const std::lock_guard lock(_firstRowMutex);
        _firstRowBest = best;
    }
    return best;
}

std::vector<GameAnalysis::Row> GameAnalysis::Analyse(const std::string& p_levelWord,
                                                     const std::vector<std::string>& p_guesses,
                                                     Progress* p_progress) const {
    std::vector<Row> rows;
    Word answer{};
    if (!ToWord(p_levelWord, answer)) {
        return rows;
    }
    std::vector<Word> possible = _levelWords;
    const bool isListed = std::find(possible.begin(), possible.end(), answer) != possible.end();
    if (!isListed) {
        // An unlisted answer is added so that the set can never become empty. Its first row then
        // differs from the remembered one and is searched separately.
        possible.push_back(answer);
    }
    bool hasFirstRow = false;
    {
        const std::lock_guard lock(_firstRowMutex);
        hasFirstRow = _firstRowBest.has_value();
    }
    std::vector<Word> guesses;
    for (const std::string& text : p_guesses) {
        Word guess{};
        if (ToWord(text, guess)) {
            guesses.push_back(guess);
        }
    }

    // Only the rows with more than one word left need a search; the first row's set is
    // the whole list, the largest.
    if (p_progress != nullptr) {
        // Runs the same narrowing on a copy to learn the total work beforehand, counted as
        // possible words times guess words for each search. A first row already remembered adds
        // nothing.
        std::vector<Word> left = possible;
        std::int64_t total = 0;
        for (std::size_t r = 0; r < guesses.size(); ++r) {
            const Word& guess = guesses[r];
            if (left.size() > 1 && !(r == 0 && isListed && hasFirstRow)) {
                total +=
                    static_cast<std::int64_t>(left.size()) * static_cast<std::int64_t>(_guessWords.size());
            }
            const int seen = Pattern(guess, answer);
            std::erase_if(left, [&](const Word& w) { return Pattern(guess, w) != seen; });
        }
        p_progress->total = std::max<std::int64_t>(total, 1);
        p_progress->done = 0;
    }

    for (std::size_t r = 0; r < guesses.size(); ++r) {
        const Word& guess = guesses[r];
        // The rows completed before the stop are still returned.
        if (p_progress != nullptr && p_progress->stop.load()) {
            break;
        }
        Row row;
        row.guess = Text(guess);
        row.possibleBefore = static_cast<int>(possible.size());
        // The only word left is the answer itself, so no search is needed and one word is the
        // exact expectation.
        if (possible.size() == 1) {
            row.bestGuess = Text(possible.front());
            row.bestExpected = 1;
        } else if (const Best best = r == 0 && isListed ? FirstRowBest(possible, p_progress)
                                                        : FindBestGuess(possible, p_progress);
                   best.index >= 0) {
            row.bestGuess = Text(_guessWords[static_cast<std::size_t>(best.index)]);
            row.bestExpected = static_cast<double>(best.sumOfSquares) / static_cast<double>(possible.size());
        }
        const int seen = Pattern(guess, answer);
        // Removes every word that would have coloured this guess differently. The answer always
        // matches its own pattern and stays.
        std::erase_if(possible, [&](const Word& w) { return Pattern(guess, w) != seen; });
        row.possibleAfter = static_cast<int>(possible.size());
        rows.push_back(std::move(row));
    }
    if (p_progress != nullptr && !p_progress->stop.load()) {
        // Closes the gap when no search was needed, as the total is then set to 1 with nothing
        // done.
        p_progress->done = p_progress->total.load();
    }
    return rows;
}

} // namespace Tessory::Managers
