/*
 * Merges named settings from three JSON files, the environment and test overrides into one lookup.
 * Load reads and checks the files into maps that replace the previous ones together under a mutex.
 * Find then walks the sources from strongest to weakest, and Text, Int, Number and Flag turn the
 * text it finds into their types. Values are kept as text whatever their JSON type. The
 * environment is not stored but read on lookup, so it counts even before Load, while the files
 * count only after it.
 */
#include "platform/io/Settings.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <mutex>

#include "platform/io/FileIO.h"
#include "platform/io/JsonText.h"
#include "platform/io/NumberText.h"
#include "platform/io/Paths.h"

namespace engine {
namespace {

constexpr std::size_t MAX_FILE_BYTES = 1 << 20;

enum class Kind { Text, Integer };

// The shape demanded of one setting. A Text entry uses exactLength and printableAscii, an Integer
// entry uses min and max, both inclusive; the other fields are ignored for that kind.
struct KnownSetting {
    const char* name;
    Kind kind;
    std::size_t exactLength; // 0: any length
    bool printableAscii;
    long long min;
    long long max;
};

// Settings whose shape the game relies on. Values are never quoted in messages: some are secrets.
constexpr KnownSetting KNOWN[] = {
    {"FIVEFOLD_SAVE_PASSWORD", Kind::Text, 17, true, 0, 0},
    {"FIVEFOLD_SIGNING_SECRET", Kind::Text, 24, true, 0, 0},
    {"FIVEFOLD_SERVER_HOST", Kind::Text, 0, true, 0, 0},
    {"FIVEFOLD_SERVER_PORT", Kind::Integer, 0, false, 1, 65535},
    {"FIVEFOLD_DATA_DIR", Kind::Text, 0, false, 0, 0},
    {"FIVEFOLD_ASSETS_DIR", Kind::Text, 0, false, 0, 0},
};

// Null means that the name is not in KNOWN; Validate accepts such settings unchecked.
const KnownSetting* FindKnown(const std::string& p_name) {
    for (const auto& known : KNOWN) {
        if (p_name == known.name) {
            return &known;
        }
    }
    return nullptr;
}

std::optional<long long> ParseInteger(std::string_view p_text) {
    long long value = 0;
    const char* end = p_text.data() + p_text.size();
    const auto [ptr, ec] = std::from_chars(p_text.data(), end, value);
    // ptr != end rejects trailing characters such as in "12x"; from_chars itself refuses leading
    // spaces, a leading "+" and numbers beyond long long.
    if (ec != std::errc{} || ptr != end || p_text.empty()) {
        return std::nullopt;
    }
    return value;
}

// Throws SettingsError when a known setting's value has the wrong shape.
void Validate(const char* p_function, const std::string& p_name, const std::string& p_value,
              const std::string& p_source) {
    const KnownSetting* known = FindKnown(p_name);
    if (known == nullptr) {
        return;
    }
    const std::string where = " (" + p_source + ")";
    if (known->kind == Kind::Integer) {
        const auto value = ParseInteger(p_value);
        if (!value || *value < known->min || *value > known->max) {
            throw SettingsError(std::string(p_function) + ": " + p_name + " must be a whole number from " +
                                std::to_string(known->min) + " to " + std::to_string(known->max) + where);
        }
        return;
    }
    if (known->exactLength != 0 && p_value.size() != known->exactLength) {
        throw SettingsError(std::string(p_function) + ": " + p_name + " must be exactly " +
                            std::to_string(known->exactLength) + " printable ASCII characters, it has " +
                            std::to_string(p_value.size()) + where);
    }
    // A byte from 0x80 up fails either way: as a signed char it is negative and below 0x20, as an
    // unsigned one it is above 0x7E.
    if (known->printableAscii &&
        !std::all_of(p_value.begin(), p_value.end(), [](char c) { return c >= 0x20 && c <= 0x7E; })) {
        throw SettingsError(std::string(p_function) + ": " + p_name +
                            " must hold printable ASCII characters only" + where);
    }
    // An empty text gets this far only when no exact length is set, because all_of accepts an
    // empty range.
    if (p_value.empty()) {
        throw SettingsError(std::string(p_function) + ": " + p_name + " must not be empty" + where);
    }
}

// The mutex guards all four maps. Overrides have a map of their own, so Reset can drop them
// without touching what Load read.
struct State {
    std::mutex mutex;
    std::map<std::string, std::string> overrides;
    std::map<std::string, std::string> dataFile;
    std::map<std::string, std::string> userFile;
    std::map<std::string, std::string> assetsFile;
};

State& TheState() {
    static State state;
    return state;
}

// Reads one settings file into name -> text. A missing file is empty; anything unreadable throws.
std::map<std::string, std::string> ReadFile(const std::filesystem::path& p_path, bool p_required) {
    std::map<std::string, std::string> values;
    std::error_code ec;
    if (!std::filesystem::exists(p_path, ec)) {
        if (p_required) {
            spdlog::warn("Settings::Load(): {} is missing; only the environment gives settings",
                         p_path.string());
        }
        return values;
    }
    std::string text;
    // Turned into SettingsError because that is the one type ReadUserFile catches; a FileError let
    // through would stop the start over the player's file.
    try {
        text = FileIO::ReadAll(p_path, MAX_FILE_BYTES);
    } catch (const FileError& e) {
        throw SettingsError(std::string("Settings::Load(): ") + e.what());
    }
    std::string error;
    const auto json = JsonText::TryParse(text, 8, &error);
    if (!json) {
        throw SettingsError("Settings::Load(): " + p_path.string() + " is not valid JSON: " + error);
    }
    if (!json->is_object()) {
        throw SettingsError("Settings::Load(): " + p_path.string() + " must hold a JSON object, not " +
                            JsonText::KindName(*json));
    }
    const std::string source = p_path.string();
    for (const auto& [name, value] : json->items()) {
        const KnownSetting* known = FindKnown(name);
        std::string text;
        if (value.is_string()) {
            // A quoted port such as "8080" is refused here although its digits would parse;
            // Validate sees only text and could not tell the two apart.
            if (known != nullptr && known->kind == Kind::Integer) {
                throw SettingsError(
                    fmt::format("Settings::Load(): {} must be a number, not a string ({})", name, source));
            }
            text = value.get<std::string>();
        } else if (value.is_number() || value.is_boolean()) {
            if (known != nullptr && known->kind == Kind::Text) {
                throw SettingsError(fmt::format("Settings::Load(): {} must be a string, not a {} ({})", name,
                                                JsonText::KindName(value), source));
            }
            // dump gives the JSON spelling: 8080 becomes "8080" and true becomes "true", which Int
            // and Flag can read back. For the port, true or 8080.5 passes this branch and fails in
            // Validate.
            text = value.dump();
        } else if (value.is_null()) {
            continue; // the same as leaving it out
        } else {
            throw SettingsError(
                fmt::format("Settings::Load(): {} must be a string, number or boolean, not an {} ({})", name,
                            JsonText::KindName(value), source));
        }
        Validate("Settings::Load()", name, text, source);
        values[name] = std::move(text);
    }
    return values;
}

// An empty variable counts as unset.
std::optional<std::string> FromEnvironment(const std::string& p_name) {
    const char* value = std::getenv(p_name.c_str());
    if (value == nullptr || *value == '\0') {
        return std::nullopt;
    }
    return std::string(value);
}

std::string Lower(std::string p_text) {
    // The unsigned char parameter matters: std::tolower is undefined for negative values other
    // than EOF.
    std::transform(p_text.begin(), p_text.end(), p_text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return p_text;
}

// The player's own file: whatever is wrong with it is said once and the file left out, so that
// a typo there never keeps the game from starting.
std::map<std::string, std::string> ReadUserFile(const std::filesystem::path& p_path) {
    try {
        auto values = ReadFile(p_path, false);
        if (!values.empty()) {
            spdlog::info("Settings::Load(): {} read", p_path.string());
        }
        return values;
    } catch (const SettingsError& e) {
        std::string reason = e.what();
        constexpr std::string_view PREFIX = "Settings::Load(): ";
        // The log line below adds this prefix and the file's path itself. A reason
        // "Settings::Load(): FIVEFOLD_SERVER_PORT must be a whole number from 1 to 65535 (path)"
        // is cut down to the part from "FIVEFOLD_SERVER_PORT" to "65535".
        if (reason.rfind(PREFIX, 0) == 0) {
            reason.erase(0, PREFIX.size());
        }
        // The line names the file first; the reason need not name it again.
        if (const std::string source = " (" + p_path.string() + ")"; reason.ends_with(source)) {
            reason.erase(reason.size() - source.size());
        }
        spdlog::error("Settings::Load(): {} is ignored: {}", p_path.string(), reason);
        return {};
    }
}

} // namespace

void Settings::Load(const std::filesystem::path& p_assetsDir, const std::filesystem::path& p_dataDir,
                    const std::filesystem::path& p_userConfigDir) {
    // All reading and checking happens before the lock and into locals, so a throw leaves the
    // earlier settings whole and lookups in other threads do not wait for a file.
    auto assets = ReadFile(p_assetsDir / "config" / "fivefold.json", true);
    // Without this test an empty folder would turn into the relative path settings.json, read from
    // the working folder.
    auto user = p_userConfigDir.empty() ? std::map<std::string, std::string>{}
                                        : ReadUserFile(p_userConfigDir / FILE_NAME);
    auto data = ReadFile(p_dataDir / FILE_NAME, false);
    // The environment is read live by Find; check its known settings now so that a bad value
    // stops the start with a clear message instead of failing later.
    for (const auto& known : KNOWN) {
        if (const auto value = FromEnvironment(known.name)) {
            Validate("Settings::Load()", known.name, *value, "environment");
        }
    }
    State& state = TheState();
    std::lock_guard lock(state.mutex);
    state.assetsFile = std::move(assets);
    state.userFile = std::move(user);
    state.dataFile = std::move(data);
}

void Settings::Override(const std::string& p_name, const std::string& p_value) {
    // Checked before the map is touched, so a refused value leaves an earlier override in place.
    Validate("Settings::Override()", p_name, p_value, "override");
    State& state = TheState();
    std::lock_guard lock(state.mutex);
    state.overrides[p_name] = p_value;
}

void Settings::Reset() {
    State& state = TheState();
    std::lock_guard lock(state.mutex);
    state.overrides.clear();
}

std::optional<std::string> Settings::Find(const std::string& p_name) {
    {
        State& state = TheState();
        std::lock_guard lock(state.mutex);
        if (const auto it = state.overrides.find(p_name); it != state.overrides.end()) {
            return it->second;
        }
    }
    // Read without the lock, and checked again because the variable may have changed since Load.
    // An invalid value of a known setting throws instead of falling back to the files.
    if (auto value = FromEnvironment(p_name)) {
        Validate("Settings::Find()", p_name, *value, "environment");
        return value;
    }
    State& state = TheState();
    std::lock_guard lock(state.mutex);
    // The file maps need no check here: ReadFile validated each entry before storing it. With a
    // port of 9000 in the data folder's file and 8080 in the assets' file, 9000 is returned.
    if (const auto it = state.dataFile.find(p_name); it != state.dataFile.end()) {
        return it->second;
    }
    if (const auto it = state.userFile.find(p_name); it != state.userFile.end()) {
        return it->second;
    }
    if (const auto it = state.assetsFile.find(p_name); it != state.assetsFile.end()) {
        return it->second;
    }
    return std::nullopt;
}

std::string Settings::Text(const std::string& p_name, const std::string& p_default) {
    // The default replaces only a missing setting: an unknown one stored as "" in a file gives "".
    return Find(p_name).value_or(p_default);
}

int Settings::Int(const std::string& p_name, int p_default) {
    const auto text = Find(p_name);
    if (!text) {
        return p_default;
    }
    const auto value = ParseInteger(*text);
    // ParseInteger covers long long, so the range of int is tested before the cast; 3000000000
    // fits the first but not a 32-bit int, and gives p_default.
    if (!value || *value < std::numeric_limits<int>::min() || *value > std::numeric_limits<int>::max()) {
        spdlog::error("Settings::Int(): {} is not a whole number; {} is used", p_name, p_default);
        return p_default;
    }
    return static_cast<int>(*value);
}

double Settings::Number(const std::string& p_name, double p_default) {
    const auto text = Find(p_name);
    if (!text) {
        return p_default;
    }
    double value = 0;
    if (!ParseDecimal(*text, value)) {
        spdlog::error("Settings::Number(): {} is not a number; {} is used", p_name, p_default);
        return p_default;
    }
    return value;
}

bool Settings::Flag(const std::string& p_name, bool p_default) {
    const auto text = Find(p_name);
    if (!text) {
        return p_default;
    }
    // Lower-casing makes "Yes" and "ON" count too. The text must be one of the eight words below,
    // so "2" logs an error and gives the default.
    const std::string value = Lower(*text);
    if (value == "true" || value == "1" || value == "yes" || value == "on") {
        return true;
    }
    if (value == "false" || value == "0" || value == "no" || value == "off") {
        return false;
    }
    spdlog::error("Settings::Flag(): {} is not true or false; {} is used", p_name,
                  p_default ? "true" : "false");
    return p_default;
}

void Settings::LoadFromPaths() {
    // The folders are asked for here, so Paths::ApplyCommandLine has to come first.
    // FIVEFOLD_DATA_DIR or FIVEFOLD_ASSETS_DIR written in a settings file does not move them,
    // because Paths looks at the environment and not at Settings.
    Load(Paths::StreamingAssetsPath(), Paths::PersistentDataPath(), Paths::UserConfigPath());
}

} // namespace engine
