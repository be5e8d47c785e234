#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <vector>

namespace engine {

// The texture caches' shared sweep, run once per draw after p_draw was advanced. Entries carry
// `lastUsed` (the draw that last asked for them); p_forget frees one, lowers p_bytes and
// returns the next iterator. Over the byte budget the oldest go first until three quarters
// remain, sparing what the last draw used; every 30 draws, or at once when the entry count
// passes its cap, the unused ones go. The cut-off draw is returned when a sweep ran.
template <typename Map, typename Forget>
std::optional<std::uint64_t> SweepCache(Map& p_entries, const std::size_t& p_bytes, std::uint64_t p_draw,
                                        std::size_t p_byteBudget, std::size_t p_maxEntries,
                                        std::uint64_t p_evictAfterDraws, Forget p_forget) {
    if (p_bytes > p_byteBudget) {
        std::vector<typename Map::iterator> old;
        for (auto it = p_entries.begin(); it != p_entries.end(); ++it) {
            if (it->second.lastUsed + 1 < p_draw) {
                old.push_back(it);
            }
        }
        std::sort(old.begin(), old.end(),
                  [](const auto& a, const auto& b) { return a->second.lastUsed < b->second.lastUsed; });
        for (const auto& it : old) {
            if (p_bytes <= p_byteBudget / 4 * 3) {
                break;
            }
            p_forget(it);
        }
    }
    const bool full = p_entries.size() > p_maxEntries;
    if (!full && p_draw % 30 != 0) {
        return std::nullopt;
    }
    const std::uint64_t keepAfter =
        full ? p_draw - 1 : (p_draw > p_evictAfterDraws ? p_draw - p_evictAfterDraws : 0);
    for (auto it = p_entries.begin(); it != p_entries.end();) {
        it = it->second.lastUsed < keepAfter ? p_forget(it) : std::next(it);
    }
    return keepAfter;
}

} // namespace engine
