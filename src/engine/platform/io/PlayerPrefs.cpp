/*
 * Keeps the preferences in one process-wide map behind a mutex and mirrors that map to a JSON
 * file. Lookups and changes lock the store and run Ensure, which loads the file when the data
 * folder differs from the one last loaded. Setters and deletions then alter the map and pass it to
 * Save, which writes it out whole. Reload only forgets the loaded path and the values, leaving the
 * reading to the next call's Ensure. A FileError from reading, moving aside or saving is logged
 * and does not reach the caller.
 */
#include "platform/io/PlayerPrefs.h"

#include <spdlog/spdlog.h>

#include <cmath>
#include <map>
#include <mutex>
#include <optional>
#include <variant>

#include "platform/io/FileIO.h"
#include "platform/io/JsonText.h"
#include "platform/io/Paths.h"
#include "platform/io/WallClock.h"

namespace engine {
namespace {

constexpr std::size_t MAX_FILE_BYTES = 4 << 20;

using Value = std::variant<std::string, float>;

// The mutex guards all the other fields. Ensure and Save do not lock it themselves, so their
// callers must hold it; std::mutex is not recursive.
struct Store {
    std::mutex mutex;
    // Empty before the first load and after Reload. An empty optional equals no path, so Ensure
    // then always loads.
    std::optional<std::filesystem::path> loadedFrom;
    std::map<std::string, Value> values;
    // False after an unreadable file could not be moved aside: it must not be overwritten.
    bool writable = true;
};

Store& TheStore() {
    static Store store;
    return store;
}

// All or nothing: one entry that is neither text nor number gives nullopt with the reason in
// p_error, and Ensure then sets the whole file aside. Skipping the entry instead would lose it at
// the next Save.
std::optional<std::map<std::string, Value>> Parse(const std::string& p_text, std::string& p_error) {
    const auto json = JsonText::TryParse(p_text, 4, &p_error);
    if (!json) {
        return std::nullopt;
    }
    if (!json->is_object()) {
        p_error = "it holds a JSON " + JsonText::KindName(*json) + ", not an object";
        return std::nullopt;
    }
    std::map<std::string, Value> values;
    for (const auto& [key, value] : json->items()) {
        if (value.is_string()) {
            values[key] = value.get<std::string>();
        } else if (value.is_number()) {
            const double number = value.get<double>();
            // The check is made after narrowing: 1e39 is a finite double but above the largest
            // float, about 3.4e38, so it refuses the file.
            if (!std::isfinite(static_cast<float>(number))) {
                p_error = "the value of \"" + key + "\" does not fit a float";
                return std::nullopt;
            }
            values[key] = static_cast<float>(number);
        } else {
            p_error = "the value of \"" + key + "\" is a " + JsonText::KindName(value);
            return std::nullopt;
        }
    }
    return values;
}

// Makes the store hold the current data folder's file. Caller holds the mutex.
void Ensure(Store& p_store) {
    const std::filesystem::path path = PlayerPrefs::FilePath();
    if (p_store.loadedFrom == path) {
        return;
    }
    // Recorded before reading, so a missing or unreadable file is not tried again on every call,
    // and Save has a path to write to.
    p_store.loadedFrom = path;
    p_store.values.clear();
    p_store.writable = true;

    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
        return;
    }
    std::string error;
    try {
        if (auto values = Parse(FileIO::ReadAll(path, MAX_FILE_BYTES), error)) {
            p_store.values = std::move(*values);
            return;
        }
    } catch (const FileError& e) {
        error = e.what();
    }
    try {
        const auto aside = FileIO::MoveAside(path, WallClock::UtcNow());
        spdlog::error(
            "PlayerPrefs: {} is unreadable ({}); it was moved to {} and the preferences start empty",
            path.string(), error, aside.string());
    } catch (const FileError& e) {
        p_store.writable = false;
        spdlog::error(
            "PlayerPrefs: {} is unreadable ({}) and cannot be moved aside ({}); preferences are kept "
            "in memory only",
            path.string(), error, e.what());
    }
}

void Save(Store& p_store) {
    if (!p_store.writable) {
        return;
    }
    // Made an object explicitly, so that an empty map is written as an empty object, which Parse
    // accepts, and not as null, which it refuses.
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    for (const auto& [key, value] : p_store.values) {
        if (const auto* text = std::get_if<std::string>(&value)) {
            json[key] = *text;
        } else {
            // Widening a float to double is exact, so narrowing the same number in Parse gives
            // back the same float.
            json[key] = static_cast<double>(std::get<float>(value));
        }
    }
    try {
        FileIO::WriteAtomic(*p_store.loadedFrom, JsonText::Compact(json), true);
    } catch (const FileError& e) {
        // The change stays in memory after a failed write. The next Save writes the whole map and
        // so includes it.
        spdlog::error("PlayerPrefs: cannot save: {}", e.what());
    }
}

// The value under p_key when it holds a T; p_default when it is missing or of the other kind.
template <typename T>
T Get(const std::string& p_key, const T& p_default) {
    Store& store = TheStore();
    std::lock_guard lock(store.mutex);
    Ensure(store);
    const auto it = store.values.find(p_key);
    if (it == store.values.end()) {
        return p_default;
    }
    // get_if gives null when the variant holds the other kind, so a float read as text ends in the
    // default.
    const auto* value = std::get_if<T>(&it->second);
    return value != nullptr ? *value : p_default;
}

} // namespace

void PlayerPrefs::SetString(const std::string& p_key, const std::string& p_value) {
    Store& store = TheStore();
    std::lock_guard lock(store.mutex);
    Ensure(store);
    store.values[p_key] = p_value;
    Save(store);
}

std::string PlayerPrefs::GetString(const std::string& p_key, const std::string& p_default) {
    return Get<std::string>(p_key, p_default);
}

void PlayerPrefs::SetFloat(const std::string& p_key, float p_value) {
    // JSON has no form for NaN or infinity; nlohmann writes them as null, and Parse would then
    // reject the whole file at the next load.
    if (!std::isfinite(p_value)) {
        spdlog::error("PlayerPrefs: {} cannot hold a value that is not a finite number; it keeps its value",
                      p_key);
        return;
    }
    Store& store = TheStore();
    std::lock_guard lock(store.mutex);
    Ensure(store);
    store.values[p_key] = p_value;
    Save(store);
}

float PlayerPrefs::GetFloat(const std::string& p_key, float p_default) {
    return Get<float>(p_key, p_default);
}

bool PlayerPrefs::HasKey(const std::string& p_key) {
    Store& store = TheStore();
    std::lock_guard lock(store.mutex);
    Ensure(store);
    return store.values.count(p_key) > 0;
}

void PlayerPrefs::DeleteKey(const std::string& p_key) {
    Store& store = TheStore();
    std::lock_guard lock(store.mutex);
    Ensure(store);
    // Deleting a missing key changes nothing, so the file is not rewritten.
    if (store.values.erase(p_key) > 0) {
        Save(store);
    }
}

void PlayerPrefs::DeleteAll() {
    Store& store = TheStore();
    std::lock_guard lock(store.mutex);
    Ensure(store);
    store.values.clear();
    Save(store);
}

std::filesystem::path PlayerPrefs::FilePath() {
    return Paths::PersistentDataPath() / FILE_NAME;
}

void PlayerPrefs::Reload() {
    Store& store = TheStore();
    std::lock_guard lock(store.mutex);
    // With no path recorded, the next Ensure reloads and also sets writable back to true.
    store.loadedFrom.reset();
    store.values.clear();
}

} // namespace engine
