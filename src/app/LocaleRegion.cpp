/*
 * Finds the user interface's locale name in the environment and cuts a region code out of such a
 * name by plain text search.
 */
#include "app/LocaleRegion.h"

#include <cstdlib>

namespace Tessory::Utility {
namespace {
// ASCII only, whatever the C library's locale says about other bytes.
bool IsAsciiLetter(char p_c) {
    return (p_c >= 'a' && p_c <= 'z') || (p_c >= 'A' && p_c <= 'Z');
}
} // namespace

std::string RegionOfLocaleName(std::string_view p_localeName) {
    // Cut first, so that only language and region are left: "de_DE.UTF-8" becomes "de_DE", then
    // "DE", then "de". Without a codeset or modifier, end is npos and substr keeps the whole name.
    const std::size_t end = p_localeName.find_first_of(".@");
    const std::string_view tag = p_localeName.substr(0, end);
    const std::size_t separator = tag.find_first_of("_-");
    if (separator == std::string_view::npos) {
        return {};
    }
    // All that follows the first separator must be the region: "zh_Hans_CN" leaves "Hans_CN",
    // which is not two letters, and gives an empty result.
    const std::string_view region = tag.substr(separator + 1);
    if (region.size() != 2 || !IsAsciiLetter(region[0]) || !IsAsciiLetter(region[1])) {
        return {};
    }
    std::string code(region);
    for (char& c : code) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return code;
}

std::string UserInterfaceLocaleName() {
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0') {
            return value;
        }
    }
    return {};
}

} // namespace Tessory::Utility
