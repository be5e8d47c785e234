/*
 * Keeps a table of scene builders by name and swaps the world's contents by running one of them. A
 * load asked for inside a frame is parked in a single pending slot, where a later request replaces
 * it, until ApplyPendingLoad runs it; otherwise it happens at once.
 */
#include "platform/scene/SceneManager.h"

#include <spdlog/spdlog.h>

#include <map>
#include <optional>

#include "platform/scene/World.h"

namespace engine {
namespace {
struct Scenes {
    std::map<std::string, SceneManager::Builder> builders;
    std::string active;
    std::optional<std::string> pending;
};

Scenes& S() {
    static auto* scenes = new Scenes;
    return *scenes;
}

void Load(const std::string& p_name) {
    auto it = S().builders.find(p_name);
    if (it == S().builders.end()) {
        spdlog::error("SceneManager::LoadScene(): no scene named {}", p_name);
        return;
    }
    World& world = World::Get();
    world.DestroyRoots(false);
    // Set before the builder runs, so the builder already sees the new name.
    S().active = p_name;
    world.building = true;
    try {
        it->second();
    } catch (...) {
        world.building = false;
        // The building flag must drop on failure too, before the error goes on to the caller.
        throw;
    }
    world.building = false;
}
} // namespace

void SceneManager::Register(const std::string& p_name, Builder p_builder) {
    S().builders[p_name] = std::move(p_builder);
}

void SceneManager::UnregisterAll() {
    S().builders.clear();
}

void SceneManager::LoadScene(const std::string& p_name) {
    if (World::Get().inFrame) {
        S().pending = p_name;
        return;
    }
    Load(p_name);
}

const std::string& SceneManager::ActiveSceneName() {
    return S().active;
}

void SceneManager::ApplyPendingLoad() {
    // The slot is emptied first, so a request made while this load runs is kept for the next call.
    if (auto pending = std::exchange(S().pending, std::nullopt)) {
        Load(*pending);
    }
}

void SceneManager::Reset() {
    S().active.clear();
    S().pending.reset();
}

} // namespace engine
