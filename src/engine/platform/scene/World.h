#pragma once

#include <cstdint>
#include <memory>
#include <unordered_set>
#include <vector>

namespace engine {

class Component;
class GameObject;

// Every live object and component, and the lifecycle steps the frame runs over them.
// Internal to the engine; game code talks to GameObject, SceneManager and Engine.
class World {
public:
    static World& Get();

    std::vector<std::unique_ptr<GameObject>>& Roots() { return _roots; }

    void Register(Component& p_component);
    void AwakePending();
    void AwakeSubtree(GameObject& p_root);
    void StartPending();
    void UpdateAll();
    void SendApplicationPause(bool p_paused);

    void RequestDestroy(GameObject& p_object);
    void FlushDestroyed();
    void DestroyNow(GameObject& p_object);
    // Scene load: destroys every root not marked to survive (all of them when p_all).
    void DestroyRoots(bool p_all);

    // Tasks bound to any object of the subtree stop at once.
    static void CollectSubtree(GameObject& p_root, std::unordered_set<const GameObject*>& p_out);

    bool inFrame = false;
    bool building = false;
    std::uint64_t NextSequence() { return ++_sequence; }
    int NextInstanceId() { return ++_instanceId; }
    std::size_t ComponentCount() const { return _components.size(); }

private:
    void Unregister(GameObject& p_object);
    static bool RunsBefore(const Component* a, const Component* b);

    std::vector<std::unique_ptr<GameObject>> _roots;
    std::vector<Component*> _components; // creation order
    std::vector<Component*> _pendingAwake;
    std::vector<GameObject*> _pendingDestroy;
    std::uint64_t _sequence = 0;
    int _instanceId = 0;
    bool _componentsSorted = true;
};

} // namespace engine
