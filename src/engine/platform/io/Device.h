#pragma once

#include <optional>
#include <string>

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

    // The two-letter region code of the user-interface locale (LC_ALL, then LC_MESSAGES, then
    // LANG, the first that is set), in upper case: "en_US.UTF-8" gives "US".
    // Empty when the locale names no region ("C", "POSIX", "en").
    static std::string RegionCode();
};

} // namespace engine
