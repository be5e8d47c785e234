#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace engine {

// What the platform tells about the device.
class Device {
public:
    static constexpr const char* ID_FILE_NAME = "device-id";

    // A stable identifier of this installation: 32 lower-case hexadecimal digits, made from the
    // random generator on first use and kept in the data folder (owner-only). A damaged file is
    // moved aside and a new identifier is made. If the folder cannot be written, the identifier
    // lasts for this run only (logged).
    static std::string UniqueIdentifier();
    // Test hook: UniqueIdentifier() returns p_identifier (which may be empty, as some platforms
    // report) until called again with nullopt.
    static void OverrideUniqueIdentifier(std::optional<std::string> p_identifier);

    // Operating system name and version, e.g. "Debian GNU/Linux 12 (bookworm) (Linux 6.1.0 x86_64)".
    static std::string OperatingSystem();

    // The application version from the build, e.g. "0.1.0".
    static std::string AppVersion();

    // The region of a POSIX locale name, "language[_REGION][.codeset][@modifier]" ("de_DE.UTF-8",
    // "sr_RS@latin"; "en-GB" is read too), as a lower-case two-letter code. Empty when the name
    // carries no two-letter region ("C", "POSIX", "en", "es_419").
    static std::string RegionOfLocaleName(std::string_view p_localeName);
    // The locale name of the user interface as POSIX resolves it: the first non-empty one of
    // LC_ALL, LC_MESSAGES and LANG; empty when none is set. Read again on every call.
    static std::string UserInterfaceLocaleName();
    // The region of the user-interface locale: "en_US.UTF-8" and "en-US" both give "us".
    static std::string RegionCode();
};

} // namespace engine
