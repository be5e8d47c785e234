#pragma once

#include <string>
#include <string_view>

namespace Tessory::Utility {

// The region of a POSIX locale name, "language[_REGION][.codeset][@modifier]" ("de_DE.UTF-8",
// "sr_RS@latin"; "en-GB" is read too), as a lower-case two-letter code. Empty when the name
// carries no two-letter region ("C", "POSIX", "en", "es_419").
std::string RegionOfLocaleName(std::string_view p_localeName);

// The locale name of the user interface as POSIX resolves it: the first non-empty one of
// LC_ALL, LC_MESSAGES and LANG; empty when none is set.
std::string UserInterfaceLocaleName();

} // namespace Tessory::Utility
