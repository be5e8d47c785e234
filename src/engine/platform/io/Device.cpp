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

bool IsIdentifier(const std::string& p_text) {
    return p_text.size() == 2 * ID_BYTES && std::all_of(p_text.begin(), p_text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

std::string ReadOrCreate(const std::filesystem::path& p_path) {
    std::error_code ec;
    if (std::filesystem::exists(p_path, ec)) {
        try {
            std::string text = FileIO::ReadAll(p_path, 256);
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
            std::string value = line.substr(12);
            if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
                value.back() == value.front()) {
                value = value.substr(1, value.size() - 2);
            }
            return value;
        }
    }
    return {};
}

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
    std::lock_guard lock(state.mutex);
    if (state.override) {
        return *state.override;
    }
    auto& cachedFor = state.cachedFor;
    auto& cached = state.cached;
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

std::string Device::RegionCode() {
    std::string locale;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        if (const char* value = std::getenv(name); value != nullptr && *value != '\0') {
            locale = value;
            break;
        }
    }
    // language[_TERRITORY][.codeset][@modifier]
    locale = locale.substr(0, locale.find_first_of(".@"));
    const auto underscore = locale.find('_');
    if (underscore == std::string::npos) {
        return {};
    }
    const std::string region = locale.substr(underscore + 1);
    const bool twoLetters =
        region.size() == 2 &&
        std::all_of(region.begin(), region.end(), [](unsigned char c) { return std::isalpha(c) != 0; });
    if (!twoLetters) {
        return {};
    }
    std::string upper = region;
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return upper;
}

} // namespace engine
