/*
 * Counts letters in a flat list that is searched from the front; a new letter goes to the end.
 */
#include "core/LetterCounter.h"

#include <algorithm>

namespace Tessory::Managers {

int LetterCounter::Add(std::string_view p_letter) {
    // Bound by reference, so the increment changes the stored entry: adding A, B, A returns 1, 1,
    // 2.
    for (auto& [letter, count] : _entries) {
        if (letter == p_letter) {
            return ++count;
        }
    }
    _entries.emplace_back(std::string(p_letter), 1);
    return 1;
}

int LetterCounter::Count(std::string_view p_letter) const {
    for (const auto& [letter, count] : _entries) {
        if (letter == p_letter) {
            return count;
        }
    }
    return 0;
}

bool LetterCounter::Contains(std::string_view p_letter) const {
    return std::any_of(_entries.begin(), _entries.end(), [&](const auto& e) { return e.first == p_letter; });
}

} // namespace Tessory::Managers
