/*
 * Works out where the game's data, settings and assets live. Nothing is cached: each call looks
 * first at a value stored by a setter, where there is one, then at the environment, then builds a
 * default from the home folder or from the place of the running program. The two stored values are
 * the shared state, guarded by one mutex. ApplyCommandLine fills them through the setters, so it
 * has to run before a folder is first asked for.
 */
#include "platform/io/Paths.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <optional>

namespace engine {
namespace {

std::mutex s_mutex;
std::optional<std::filesystem::path> s_dataPath;
std::optional<std::filesystem::path> s_assetsPath;

std::optional<std::filesystem::path> FromEnvironment(const char* p_name) {
    const char* value = std::getenv(p_name);
    if (value == nullptr || *value == '\0') {
        return std::nullopt;
    }
    return std::filesystem::path(value);
}

std::filesystem::path HomeFolder() {
    if (auto home = FromEnvironment("HOME")) {
        return *home;
    }
    // Covers a process started without HOME. The entry lives in storage that later getpwuid calls
    // may overwrite, so pw_dir is copied into the returned path at once.
    if (const passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_dir != nullptr) {
        return entry->pw_dir;
    }
    // No home at all (a bare container): keep the data beside the working folder.
    return std::filesystem::current_path();
}

} // namespace

std::filesystem::path Paths::PersistentDataPath() {
    {
        std::lock_guard lock(s_mutex);
        if (s_dataPath) {
            return *s_dataPath;
        }
    }
    if (auto dir = FromEnvironment(DATA_DIR_SETTING)) {
        return *dir;
    }
    // XDG requires an absolute XDG_DATA_HOME; a relative one is to be ignored.
    if (auto xdg = FromEnvironment("XDG_DATA_HOME"); xdg && xdg->is_absolute()) {
        return *xdg / "fivefold";
    }
    return HomeFolder() / ".local" / "share" / "fivefold";
}

std::filesystem::path Paths::UserConfigPath() {
    // No setter and no variable of the game's own reaches this folder, so --data-dir leaves the
    // player's settings where they are.
    if (auto xdg = FromEnvironment("XDG_CONFIG_HOME"); xdg && xdg->is_absolute()) {
        return *xdg / "fivefold";
    }
    return HomeFolder() / ".config" / "fivefold";
}

std::filesystem::path Paths::StreamingAssetsPath() {
    {
        std::lock_guard lock(s_mutex);
        if (s_assetsPath) {
            return *s_assetsPath;
        }
    }
    if (auto dir = FromEnvironment(ASSETS_DIR_SETTING)) {
        return *dir;
    }
    std::error_code error;
    // A failed read gives an empty path, which makes FindAssets skip both searches that start from
    // the program.
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    return FindAssets(error ? std::filesystem::path() : executable);
}

std::filesystem::path Paths::FindAssets(const std::filesystem::path& p_executable) {
    std::error_code error;
    if (!p_executable.empty()) {
        // An installed program, wherever its prefix went (/usr, /usr/local, a DESTDIR).
        std::filesystem::path beside =
            (p_executable.parent_path().parent_path() / FIVEFOLD_DATA_FOLDER).lexically_normal();
        if (std::filesystem::is_directory(beside, error)) {
            return beside;
        }
        // A program in its build tree plays the project's data, even when a package is
        // installed too.
        const std::filesystem::path build = std::filesystem::path(FIVEFOLD_BUILD_DIR).lexically_normal();
        // Compares whole path components, so with a build folder /p/build the program
        // /p/build/bin/game matches but /p/build2/game does not. Reaching build.end() means that
        // every component of the build folder was found.
        const auto [end, unused] =
            std::mismatch(build.begin(), build.end(), p_executable.begin(), p_executable.end());
        if (end == build.end()) {
            return FIVEFOLD_SOURCE_DATA_DIR;
        }
    }
    if (std::filesystem::is_directory(FIVEFOLD_INSTALL_DATA_DIR, error)) {
        return FIVEFOLD_INSTALL_DATA_DIR;
    }
    return FIVEFOLD_SOURCE_DATA_DIR;
}

void Paths::SetPersistentDataPath(const std::filesystem::path& p_path) {
    std::lock_guard lock(s_mutex);
    s_dataPath = p_path;
}

void Paths::SetStreamingAssetsPath(const std::filesystem::path& p_path) {
    std::lock_guard lock(s_mutex);
    s_assetsPath = p_path;
}

void Paths::Reset() {
    std::lock_guard lock(s_mutex);
    s_dataPath.reset();
    s_assetsPath.reset();
}

std::vector<std::string> Paths::ApplyCommandLine(int p_argc, const char* const* p_argv) {
    std::vector<std::string> rest;
    // Handles both spellings of one option; true means the argument was used up. The prefix
    // includes the "=", so --assetsX matches neither form and stays with the rest.
    const auto take = [&](std::string_view p_arg, std::string_view p_option, int& p_i,
                          std::optional<std::string>& p_value) {
        if (p_arg == p_option) {
            if (p_i + 1 >= p_argc || p_argv[p_i + 1] == nullptr || *p_argv[p_i + 1] == '\0') {
                throw PathsError("Paths::ApplyCommandLine(): " + std::string(p_option) + " needs a folder");
            }
            // p_i is the loop's own index; moving it on here keeps the folder from being read as
            // the next argument.
            p_value = p_argv[++p_i];
            return true;
        }
        const std::string prefix = std::string(p_option) + "=";
        if (p_arg.substr(0, prefix.size()) == prefix) {
            if (p_arg.size() == prefix.size()) {
                throw PathsError("Paths::ApplyCommandLine(): " + std::string(p_option) + " needs a folder");
            }
            p_value = std::string(p_arg.substr(prefix.size()));
            return true;
        }
        return false;
    };
    std::optional<std::string> dataDir;
    std::optional<std::string> assetsDir;
    for (int i = 1; i < p_argc; ++i) {
        const std::string_view arg = p_argv[i] == nullptr ? std::string_view{} : p_argv[i];
        if (!take(arg, "--data-dir", i, dataDir) && !take(arg, "--assets", i, assetsDir)) {
            rest.emplace_back(arg);
        }
    }
    // Applied after the whole scan, so an error leaves both paths as they were. When an option is
    // repeated, its last value wins.
    if (dataDir) {
        SetPersistentDataPath(*dataDir);
    }
    if (assetsDir) {
        SetStreamingAssetsPath(*assetsDir);
    }
    return rest;
}

std::string Paths::ExpandHome(const std::string& p_path) {
    // With HOME=/home/a, "~/x" becomes "/home/a/x": substr(1) drops the tilde and keeps the slash.
    // "~" alone and "~name/x" stay unchanged, as does "~/x" when HOME is unset or empty.
    if (p_path.rfind("~/", 0) == 0) {
        if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
            return std::string(home) + p_path.substr(1);
        }
    }
    return p_path;
}

} // namespace engine
