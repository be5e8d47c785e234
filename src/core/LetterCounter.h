#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Tessory::Managers {

// How often each one-letter string was counted, in order of first occurrence. A word has at
// most five distinct letters, so a flat list beats a hash map here.
class LetterCounter {
public:
    // Counts one more p_letter; returns the count just reached.
    int Add(std::string_view p_letter);
    // 0 for a letter never counted.
    int Count(std::string_view p_letter) const;
    bool Contains(std::string_view p_letter) const;
    void Clear() { _entries.clear(); }

    const std::vector<std::pair<std::string, int>>& Entries() const { return _entries; }

private:
    std::vector<std::pair<std::string, int>> _entries;
};

} // namespace Tessory::Managers
