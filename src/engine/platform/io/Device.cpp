/*
 * Answers questions about the device: a lasting identifier, the operating system, the application
 * version and the user's region. The identifier is read from or created in the data folder through
 * FileIO and Crypto, then cached in one mutex-guarded state that an override can take precedence
 * over. The other answers are worked out anew on each call from uname, /etc/os-release, the build
 * or the locale variables. Region lookup is split so that the parsing of a locale name needs no
 * environment.
 */
#include "platform/io/Device.h"

#include <spdlog/spdlog.h>
#include <sys/utsname.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <optional>

#include "platform/io/Crypto.h"
#include "platform/io/FileIO.h"
#include "platform/io/Paths.h"
#include "platform/io/WallClock.h"

namespace engine {
namespace {

constexpr std::size_t ID_BYTES = 16;

// Accepts just what Crypto::ToHex writes for ID_BYTES bytes: 32 characters, lower case. Upper-case
// digits count as damage.
bool IsIdentifier(const std::string& p_text) {
    return p_text.size() == 2 * ID_BYTES && std::all_of(p_text.begin(), p_text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

// Yields an identifier even when the file cannot be read or written; such FileErrors are logged,
// not passed on. Content that is no identifier is moved aside, and the code then falls through to
// make a new one.
std::string ReadOrCreate(const std::filesystem::path& p_path) {
    std::error_code ec;
    if (std::filesystem::exists(p_path, ec)) {
        try {
            // A file above 256 bytes makes ReadAll throw, so it takes the catch path and stays
            // where it is instead of being moved aside.
            std::string text = FileIO::ReadAll(p_path, 256);
            // Tolerates line ends after the identifier, such as an editor may add.
            while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
                text.pop_back();
            }
            if (IsIdentifier(text)) {
                return text;
            }
            const auto aside = FileIO::MoveAside(p_path, WallClock::UtcNow());
            spdlog::error("Device: {} does not hold an identifier; it was moved to {} and a new one is made",
                          p_path.string(), aside.string());
        } catch (const FileError& e) {
            spdlog::error("Device: cannot read the identifier: {}; this run uses a new one", e.what());
            // Returns without writing: the file may still hold a good identifier that a later run
            // can read, and WriteAtomic would replace it.
            return Crypto::ToHex(Crypto::RandomBytes(ID_BYTES));
        }
    }
    std::string id = Crypto::ToHex(Crypto::RandomBytes(ID_BYTES));
    try {
        FileIO::WriteAtomic(p_path, id, true);
    } catch (const FileError& e) {
        spdlog::error("Device: cannot keep the identifier: {}; it lasts for this run only", e.what());
    }
    return id;
}

std::string OsReleaseName() {
    std::ifstream file("/etc/os-release");
    std::string line;
    while (std::getline(file, line)) {
        if (line.rfind("PRETTY_NAME=", 0) == 0) {
            // 12 is the length of "PRETTY_NAME=".
            std::string value = line.substr(12);
            // Strips one pair of matching quotes. The size test keeps a lone quote from counting
            // as both the opening and the closing one.
            if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
                value.back() == value.front()) {
                value = value.substr(1, value.size() - 2);
            }
            return value;
        }
    }
    return {};
}

// The mutex guards the other three fields. cachedFor records the path that cached was read for, so
// a change of data folder leads to a fresh read.
struct IdentifierState {
    std::mutex mutex;
    std::optional<std::string> override;
    std::optional<std::filesystem::path> cachedFor;
    std::string cached;
};

IdentifierState& TheIdentifier() {
    static IdentifierState state;
    return state;
}

} // namespace

std::string Device::UniqueIdentifier() {
    IdentifierState& state = TheIdentifier();
    const std::filesystem::path path = Paths::PersistentDataPath() / ID_FILE_NAME;
    // Held through ReadOrCreate, so that two threads asking for the first time cannot make two
    // different identifiers.
    std::lock_guard lock(state.mutex);
    if (state.override) {
        return *state.override;
    }
    auto& cachedFor = state.cachedFor;
    auto& cached = state.cached;
    // An empty cachedFor differs from every path, which makes the first call read. It is set only
    // after ReadOrCreate returns, so a call that throws is tried again next time.
    if (cachedFor != path) {
        cached = ReadOrCreate(path);
        cachedFor = path;
    }
    return cached;
}

void Device::OverrideUniqueIdentifier(std::optional<std::string> p_identifier) {
    IdentifierState& state = TheIdentifier();
    std::lock_guard lock(state.mutex);
    state.override = std::move(p_identifier);
}

std::string Device::OperatingSystem() {
    utsname names{};
    std::string kernel;
    if (uname(&names) == 0) {
        kernel = std::string(names.sysname) + " " + names.release + " " + names.machine;
    }
    const std::string distribution = OsReleaseName();
    if (distribution.empty()) {
        return kernel.empty() ? std::string("Unknown") : kernel;
    }
    return kernel.empty() ? distribution : distribution + " (" + kernel + ")";
}

std::string Device::AppVersion() {
    return FIVEFOLD_VERSION;
}

std::string Device::RegionOfLocaleName(std::string_view p_localeName) {
    // Cuts codeset and modifier first, so that separators within them are not mistaken for the
    // region's: "sr_RS@latin" becomes "sr_RS", then "RS", then "rs".
    const std::string_view tag = p_localeName.substr(0, p_localeName.find_first_of(".@"));
    const std::size_t separator = tag.find_first_of("_-");
    if (separator == std::string_view::npos) {
        return {};
    }
    const std::string_view region = tag.substr(separator + 1);
    // ASCII only, whatever the C library's locale says about other bytes.
    const auto letter = [](char p_c) { return (p_c >= 'a' && p_c <= 'z') || (p_c >= 'A' && p_c <= 'Z'); };
    // Everything after the first separator must be the region, so "zh_Hant_TW" gives an empty
    // result.
    if (region.size() != 2 || !letter(region[0]) || !letter(region[1])) {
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

std::string Device::UserInterfaceLocaleName() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        // A variable set to an empty string counts as unset, and the search goes on.
        if (const char* value = std::getenv(name); value != nullptr && *value != '\0') {
            return value;
        }
    }
    return {};
}

std::string Device::RegionCode() {
    return RegionOfLocaleName(UserInterfaceLocaleName());
}

} // namespace engine
