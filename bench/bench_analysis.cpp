// The look back's search over the shipped lists: the first row's best guess (every level
// word possible, searched over the whole dictionary; the game caches it after the first
// time), and a typical later row. Run from anywhere: the data folder is FIVEFOLD_ASSETS_DIR
// or the source tree's data/.

#include <benchmark/benchmark.h>

#include <array>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "core/GameAnalysis.h"
#include "core/GuessEvaluation.h"
#include "core/LevelsDatabaseSO.h"
#include "core/WordsDictionarySO.h"

using Tessory::Managers::GameAnalysis;

namespace {

const GameAnalysis& Lists() {
    static const GameAnalysis analysis = [] {
        const char* dir = std::getenv("FIVEFOLD_ASSETS_DIR");
        const std::string assets = dir ? dir : FIVEFOLD_SOURCE_DATA_DIR;
        Tessory::Data::LevelsDatabaseSO levels;
        levels.fileName = "English";
        levels.AddWordsToDatabase(assets);
        Tessory::Data::WordsDictionarySO words;
        words.fileName = "English";
        words.AddWordsToDatabase(assets);
        return GameAnalysis(levels.levelsList, words.WordsDatabase());
    }();
    return analysis;
}

// What is left of the level words after a guess, as the second row sees it.
std::vector<GameAnalysis::Word> LeftAfter(const std::string& p_guess, const std::string& p_answer) {
    GameAnalysis::Word guess{};
    GameAnalysis::Word answer{};
    GameAnalysis::ToWord(p_guess, guess);
    GameAnalysis::ToWord(p_answer, answer);
    const int seen = GameAnalysis::Pattern(guess, answer);
    std::vector<GameAnalysis::Word> left;
    for (const auto& word : Lists().LevelWords()) {
        if (GameAnalysis::Pattern(guess, word) == seen) {
            left.push_back(word);
        }
    }
    return left;
}

void FirstRowBestGuess(benchmark::State& p_state) {
    const auto& all = Lists().LevelWords();
    for (auto _ : p_state) {
        benchmark::DoNotOptimize(Lists().FindBestGuess(all, nullptr));
    }
    p_state.counters["possible"] = static_cast<double>(all.size());
    p_state.counters["guesses"] = static_cast<double>(Lists().GuessWords().size());
}
BENCHMARK(FirstRowBestGuess)->Unit(benchmark::kMillisecond)->MinTime(2);

// After CRANE against TROUT: no letter in common, the most that a first row usually leaves.
void SecondRowBestGuess(benchmark::State& p_state) {
    const auto left = LeftAfter("CRANE", "TROUT");
    for (auto _ : p_state) {
        benchmark::DoNotOptimize(Lists().FindBestGuess(left, nullptr));
    }
    p_state.counters["possible"] = static_cast<double>(left.size());
}
BENCHMARK(SecondRowBestGuess)->Unit(benchmark::kMillisecond);

// Baseline: the same later-row search written plainly, with the board's own evaluation of
// text (GuessEvaluation::Evaluate) and a map of colourings.
void SecondRowBaselineWithBoardEvaluation(benchmark::State& p_state) {
    const auto left = LeftAfter("CRANE", "TROUT");
    std::vector<std::string> answers;
    for (const auto& word : left) {
        answers.emplace_back(word.begin(), word.end());
    }
    for (auto _ : p_state) {
        long long best = -1;
        for (const auto& guessWord : Lists().GuessWords()) {
            const std::string guess(guessWord.begin(), guessWord.end());
            std::map<std::array<Tessory::Managers::E_LetterState, 5>, long long> groups;
            for (const std::string& answer : answers) {
                groups[Tessory::Managers::GuessEvaluation::Evaluate(answer, guess)] += 1;
            }
            long long sum = 0;
            for (const auto& [colours, count] : groups) {
                sum += count * count;
            }
            if (best < 0 || sum < best) {
                best = sum;
            }
        }
        benchmark::DoNotOptimize(best);
    }
}
BENCHMARK(SecondRowBaselineWithBoardEvaluation)->Unit(benchmark::kMillisecond);

// The whole look back of a typical game after the first row is cached.
void WholeGameAfterTheFirstRow(benchmark::State& p_state) {
    const std::vector<std::string> guesses{"CRANE", "SOUTH", "TROUT"};
    Lists().Analyse("TROUT", guesses); // fills the first row's cache
    for (auto _ : p_state) {
        benchmark::DoNotOptimize(Lists().Analyse("TROUT", guesses));
    }
}
BENCHMARK(WholeGameAfterTheFirstRow)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
