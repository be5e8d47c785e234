#include "core/DailyCalendar.h"

#include <algorithm>
#include <cstdint>
#include <numeric>

#include <fmt/format.h>

namespace Tessory::Data {

using namespace std::chrono;

int DailyCalendar::PuzzleNumber(system_clock::time_point p_utc) {
    const auto day = floor<days>(p_utc);
    const auto since = (day - FIRST_DAY).count();
    // The cap comes before the cast, so the added 1 cannot overflow an int.
    return since < 0 ? 1 : static_cast<int>(std::min<long long>(since, 1'000'000'000)) + 1;
}

long long DailyCalendar::SecondsUntilNext(system_clock::time_point p_utc) {
    const auto next = floor<days>(p_utc) + days{1};
    // Exactly at midnight this gives 86400; half a second before it, 1.
    return std::clamp<long long>(ceil<seconds>(next - p_utc).count(), 1, 86400);
}

std::string DailyCalendar::Countdown(long long p_seconds) {
    const long long s = std::max<long long>(p_seconds, 0);
    return fmt::format("{:02}:{:02}:{:02}", s / 3600, s / 60 % 60, s % 60);
}

namespace {

// splitmix64: the same numbers on every platform and standard library, which the standard
// distributions do not promise.
class Mixer {
public:
    explicit Mixer(std::uint64_t p_seed) : _state(p_seed) {}

    std::uint64_t Next() {
        _state += 0x9E3779B97F4A7C15u;
        std::uint64_t z = _state;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
        return z ^ (z >> 31);
    }

    // Uniform in [0, p_bound), without the modulo's bias.
    std::uint64_t Below(std::uint64_t p_bound) {
        const std::uint64_t limit = -p_bound % p_bound; // 2^64 mod p_bound
        while (true) {
            const std::uint64_t x = Next();
            if (x >= limit) {
                return x % p_bound;
            }
        }
    }

private:
    std::uint64_t _state;
};

// Fixed for good: changing it changes every later pass for every player.
constexpr std::uint64_t PASS_SEED = 0x44414C5950415353u;

std::uint64_t SeedOf(std::uint64_t p_pass, std::uint64_t p_windowStart) {
    return Mixer(PASS_SEED ^ (p_pass << 32) ^ p_windowStart).Next();
}

} // namespace

std::string DailyCalendar::WordOf(int p_number, const std::vector<std::string>& p_words,
                                  int p_minRepeatDays) {
    if (p_words.empty()) {
        return {};
    }
    const std::size_t size = p_words.size();
    const auto day = static_cast<std::size_t>(std::max(p_number - 1, 0));
    const std::size_t pass = day / size;
    const std::size_t index = day % size;
    // A word at most `reach` places from its place in the list is at least
    // size - 2 * reach days from its place in the pass before or after.
    const std::size_t spare = size > static_cast<std::size_t>(std::max(p_minRepeatDays, 0))
                                  ? size - static_cast<std::size_t>(std::max(p_minRepeatDays, 0))
                                  : 0;
    const std::size_t window = spare / 2 + 1;
    if (pass == 0 || window < 2) {
        return p_words[index];
    }
    // The windows' edges move from pass to pass, so that no two words stay apart for good.
    const std::size_t offset = Mixer(SeedOf(pass, size)).Below(window);
    const std::size_t start = index < offset ? 0 : offset + (index - offset) / window * window;
    const std::size_t end = index < offset ? offset : std::min(start + window, size);
    std::vector<std::size_t> order(end - start);
    std::iota(order.begin(), order.end(), start);
    Mixer mixer(SeedOf(pass, start));
    for (std::size_t i = order.size() - 1; i > 0; --i) {
        std::swap(order[i], order[mixer.Below(i + 1)]);
    }
    return p_words[order[index - start]];
}

} // namespace Tessory::Data
