#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace Tessory::Data {

// A set of daily puzzle numbers kept as runs: sorted, disjoint [first, last] pairs with at
// least one missing day between two of them. A player who plays most days needs one pair
// per break, so years of play stay a few hundred bytes.
class DayRanges {
public:
    // The largest number a day can have (the calendar's last day).
    static constexpr int MAX_NUMBER = 1'000'000'001;

    bool Contains(int p_day) const;
    // False when p_day was already in (or is outside 1 to MAX_NUMBER).
    bool Add(int p_day);
    void AddRange(int p_first, int p_last);
    bool Empty() const { return _runs.empty(); }
    std::size_t RunCount() const { return _runs.size(); }
    // The highest day in the set, 0 when empty.
    int Last() const;
    // The length of the run that holds p_day, 0 when p_day is not in the set.
    int RunLengthAt(int p_day) const;
    // The length of the run that ends at p_day: the days up to p_day only.
    int RunLengthEndingAt(int p_day) const;
    int LongestRun() const;

    // Keeps at most p_maxRuns pairs by joining the oldest ones: the days between them join
    // the set. The set only grows, so a day in it stays in it.
    void JoinOldestBeyond(std::size_t p_maxRuns);
    // Keeps at most p_maxRuns pairs by forgetting the oldest ones.
    void DropOldestBeyond(std::size_t p_maxRuns);

    // [[first, last], ...]
    std::vector<std::vector<int>> ToPairs() const;
    // The pairs in any order, overlapping or not; a pair that is not two numbers 1 <= first
    // <= last <= MAX_NUMBER is left out. Returns how many were.
    std::size_t FromPairs(const std::vector<std::vector<int>>& p_pairs);

    friend bool operator==(const DayRanges&, const DayRanges&) = default;

private:
    // Joins runs that overlap or touch; _runs must be sorted by first.
    void JoinTouching();

    struct Run {
        int first;
        int last;
        friend bool operator==(const Run&, const Run&) = default;
    };
    std::vector<Run> _runs;
};

} // namespace Tessory::Data
