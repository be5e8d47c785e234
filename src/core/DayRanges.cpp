/*
 * Holds a set of day numbers as sorted runs, so membership, streak lengths and the newest day come
 * from a few pairs instead of one entry per day. Add and FromPairs refuse days outside 1 to
 * MAX_NUMBER, while AddRange cuts its range to fit. Both ways in end with JoinTouching, which
 * restores the gap between runs that the length queries count on. The two trimming methods work
 * from the front, where the oldest runs are.
 */
#include "core/DayRanges.h"

#include <algorithm>

namespace Tessory::Data {

bool DayRanges::Contains(int p_day) const {
    // The first run that starts after p_day; the one before it is the only candidate.
    const auto after = std::upper_bound(_runs.begin(), _runs.end(), p_day,
                                        [](int p_d, const Run& p_run) { return p_d < p_run.first; });
    return after != _runs.begin() && std::prev(after)->last >= p_day;
}

bool DayRanges::Add(int p_day) {
    if (p_day < 1 || p_day > MAX_NUMBER || Contains(p_day)) {
        return false;
    }
    AddRange(p_day, p_day);
    return true;
}

// A range wholly outside the bounds is empty once cut and adds nothing. The insert goes before the
// first run that starts at or after p_first, which keeps _runs sorted as JoinTouching needs.
void DayRanges::AddRange(int p_first, int p_last) {
    p_first = std::max(p_first, 1);
    p_last = std::min(p_last, MAX_NUMBER);
    if (p_first > p_last) {
        return;
    }
    const auto at = std::lower_bound(_runs.begin(), _runs.end(), p_first,
                                     [](const Run& p_run, int p_f) { return p_run.first < p_f; });
    _runs.insert(at, Run{p_first, p_last});
    JoinTouching();
}

void DayRanges::JoinTouching() {
    std::vector<Run> joined;
    joined.reserve(_runs.size());
    for (const Run& run : _runs) {
        // Runs that only touch are joined too: [1, 3] and [4, 6] become [1, 6]. The sum is widened
        // so that adding 1 cannot overflow.
        if (!joined.empty() &&
            static_cast<long long>(run.first) <= static_cast<long long>(joined.back().last) + 1) {
            // The later run may lie inside the earlier one: [1, 9] and [2, 3] must stay [1, 9].
            joined.back().last = std::max(joined.back().last, run.last);
        } else {
            joined.push_back(run);
        }
    }
    _runs = std::move(joined);
}

int DayRanges::Last() const {
    return _runs.empty() ? 0 : _runs.back().last;
}

int DayRanges::RunLengthAt(int p_day) const {
    for (const Run& run : _runs) {
        if (run.first <= p_day && p_day <= run.last) {
            return run.last - run.first + 1;
        }
    }
    return 0;
}

int DayRanges::RunLengthEndingAt(int p_day) const {
    for (const Run& run : _runs) {
        if (run.first <= p_day && p_day <= run.last) {
            return p_day - run.first + 1;
        }
    }
    return 0;
}

int DayRanges::LongestRun() const {
    int longest = 0;
    for (const Run& run : _runs) {
        longest = std::max(longest, run.last - run.first + 1);
    }
    return longest;
}

void DayRanges::JoinOldestBeyond(std::size_t p_maxRuns) {
    // One run has to remain to take in the others, so a limit of 0 acts as 1.
    const std::size_t keep = std::max<std::size_t>(p_maxRuns, 1);
    if (_runs.size() <= keep) {
        return;
    }
    const std::size_t joined = _runs.size() - keep; // runs folded into the first one
    // With [1, 2], [5, 6], [9, 9], [12, 14] and keep 2, joined is 2: the third run becomes [1, 9],
    // and erasing the two before it leaves [1, 9], [12, 14].
    _runs[joined].first = _runs.front().first;
    _runs.erase(_runs.begin(), _runs.begin() + static_cast<std::ptrdiff_t>(joined));
}

void DayRanges::DropOldestBeyond(std::size_t p_maxRuns) {
    // Here a limit of 0 empties the set.
    if (_runs.size() > p_maxRuns) {
        _runs.erase(_runs.begin(), _runs.begin() + static_cast<std::ptrdiff_t>(_runs.size() - p_maxRuns));
    }
}

std::vector<std::vector<int>> DayRanges::ToPairs() const {
    std::vector<std::vector<int>> pairs;
    pairs.reserve(_runs.size());
    for (const Run& run : _runs) {
        pairs.push_back({run.first, run.last});
    }
    return pairs;
}

std::size_t DayRanges::FromPairs(const std::vector<std::vector<int>>& p_pairs) {
    _runs.clear();
    _runs.reserve(p_pairs.size());
    std::size_t skipped = 0;
    for (const std::vector<int>& pair : p_pairs) {
        // The size is tested first, as the other tests read both numbers.
        if (pair.size() != 2 || pair[0] < 1 || pair[0] > pair[1] || pair[1] > MAX_NUMBER) {
            ++skipped;
            continue;
        }
        _runs.push_back(Run{pair[0], pair[1]});
    }
    // Sorted once and joined once: a long list costs its sort, never a pass per pair.
    std::sort(_runs.begin(), _runs.end(),
              [](const Run& p_a, const Run& p_b) { return p_a.first < p_b.first; });
    JoinTouching();
    return skipped;
}

} // namespace Tessory::Data
