// DoesWordExist over the shipped dictionary, against a linear search of the same list.
// Run from anywhere: the data folder is FIVEFOLD_ASSETS_DIR or the source tree's data/.

#include "core/WordsDictionarySO.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

const Tessory::Data::WordsDictionarySO& Dictionary() {
    static Tessory::Data::WordsDictionarySO dictionary;
    if (dictionary.fileName.empty()) {
        dictionary.fileName = "English";
        const char* dir = std::getenv("FIVEFOLD_ASSETS_DIR");
        dictionary.AddWordsToDatabase(dir ? dir : FIVEFOLD_SOURCE_DATA_DIR);
    }
    return dictionary;
}

// 256 guesses spread over the list, or the same guesses with one letter changed so that
// none is a word (misses that share prefixes with real words, as typed guesses do).
std::vector<std::string> Guesses(bool p_hits) {
    const std::vector<std::string>& list = Dictionary().WordsDatabase();
    std::vector<std::string> guesses;
    for (size_t i = 0; guesses.size() < 256; i = (i + 7919) % list.size()) {
        std::string guess = list[i];
        if (!p_hits) {
            guess[4] = 'Q';
            guess[3] = 'J';
            if (Dictionary().DoesWordExist(guess)) {
                continue;
            }
        }
        guesses.push_back(guess);
    }
    return guesses;
}

void Lookup(benchmark::State& p_state, bool p_hits, bool p_linear) {
    const std::vector<std::string>& list = Dictionary().WordsDatabase();
    const std::vector<std::string> guesses = Guesses(p_hits);
    size_t i = 0;
    size_t found = 0;
    for (auto _ : p_state) {
        const std::string& guess = guesses[i++ % guesses.size()];
        const bool exists = p_linear ? std::find(list.begin(), list.end(), guess) != list.end()
                                     : Dictionary().DoesWordExist(guess);
        found += exists;
        benchmark::DoNotOptimize(exists);
    }
    if (found != (p_hits ? static_cast<size_t>(p_state.iterations()) : 0)) {
        p_state.SkipWithError("lookup gave a wrong answer");
    }
    p_state.counters["words"] = static_cast<double>(list.size());
}

void BM_DoesWordExist_Hits(benchmark::State& p_state) {
    Lookup(p_state, true, false);
}
void BM_DoesWordExist_Misses(benchmark::State& p_state) {
    Lookup(p_state, false, false);
}
void BM_LinearSearch_Hits(benchmark::State& p_state) {
    Lookup(p_state, true, true);
}
void BM_LinearSearch_Misses(benchmark::State& p_state) {
    Lookup(p_state, false, true);
}

BENCHMARK(BM_DoesWordExist_Hits);
BENCHMARK(BM_DoesWordExist_Misses);
BENCHMARK(BM_LinearSearch_Hits);
BENCHMARK(BM_LinearSearch_Misses);

} // namespace

BENCHMARK_MAIN();
