/*
 * Drives components through awake, start, update and destruction, and owns the root objects. A
 * registered component goes on the full list and on the awake list; the awake steps work through
 * the second, then StartPending and UpdateAll walk the first. RequestDestroy destroys at once
 * outside a frame and queues inside one, until FlushDestroyed runs. Both component lists hold
 * plain pointers, so DestroyNow has to clear them before it frees an object.
 */
#include "platform/scene/World.h"

#include <algorithm>

#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Tasks.h"

namespace engine {

// Execution order first, then creation order.
bool World::RunsBefore(const Component* a, const Component* b) {
    const int oa = a->ExecutionOrder();
    const int ob = b->ExecutionOrder();
    // A lower order wins whatever the age: order 0 with sequence 9 runs before order 1 with
    // sequence 2. Sequence numbers only break ties.
    return oa != ob ? oa < ob : a->_sequence < b->_sequence;
}

World& World::Get() {
    // Never destroyed: static handles and events may still reach it while the program exits.
    static World* world = new World;
    return *world;
}

void World::Register(Component& p_component) {
    p_component._sequence = NextSequence();
    _components.push_back(&p_component);
    _pendingAwake.push_back(&p_component);
    // The new entry sits at the end whatever its execution order; StartPending sorts before it
    // next walks the list.
    _componentsSorted = false;
}

void World::AwakePending() {
    // Components created by an Awake join the same step.
    for (;;) {
        // Collected apart from the pending list, because an Awake may register components and so
        // reallocate the list being walked.
        std::vector<Component*> ready;
        for (Component* c : _pendingAwake) {
            // A component on an inactive object is passed over but stays pending, so a later call
            // wakes it once the object is active.
            if (!c->_awake && !c->_destroyed && c->_gameObject->ActiveInHierarchy()) {
                ready.push_back(c);
            }
        }
        if (ready.empty()) {
            break;
        }
        std::stable_sort(ready.begin(), ready.end(), RunsBefore);
        for (Component* c : ready) {
            c->RunAwake();
        }
        std::erase_if(_pendingAwake, [](const Component* c) { return c->_awake || c->_destroyed; });
    }
}

void World::AwakeSubtree(GameObject& p_root) {
    // While building is set nothing wakes here; the components stay pending for a later awake
    // step.
    if (building || !p_root.ActiveInHierarchy()) {
        return;
    }
    std::unordered_set<const GameObject*> subtree;
    CollectSubtree(p_root, subtree);
    std::vector<Component*> ready;
    for (Component* c : _pendingAwake) {
        if (!c->_awake && !c->_destroyed && subtree.contains(c->_gameObject) &&
            c->_gameObject->ActiveInHierarchy()) {
            ready.push_back(c);
        }
    }
    std::stable_sort(ready.begin(), ready.end(), RunsBefore);
    // One round only, unlike AwakePending: a component registered by one of these Awakes is not
    // added to this loop.
    for (Component* c : ready) {
        c->RunAwake();
    }
    std::erase_if(_pendingAwake, [](const Component* c) { return c->_awake || c->_destroyed; });
}

void World::StartPending() {
    if (!_componentsSorted) {
        std::stable_sort(_components.begin(), _components.end(), RunsBefore);
        _componentsSorted = true;
    }
    // A snapshot: a Start may create components, which start on the next frame.
    const std::vector<Component*> snapshot = _components;
    for (Component* c : snapshot) {
        // There is no separate list for Start, so a disabled component is simply tested again on
        // each call until it can start.
        if (c->_awake && !c->_started && !c->_destroyed && c->IsActiveAndEnabled()) {
            c->RunStart();
        }
    }
}

void World::UpdateAll() {
    const std::vector<Component*> snapshot = _components;
    for (Component* c : snapshot) {
        // Destruction is deferred to the end of the frame, so every pointer is still valid.
        if (c->_started && !c->_destroyed && c->IsActiveAndEnabled()) {
            c->RunUpdate();
        }
    }
}

void World::SendApplicationPause(bool p_paused) {
    const std::vector<Component*> snapshot = _components;
    for (Component* c : snapshot) {
        // Being awake is enough here: disabled components and those on inactive objects are told
        // about the pause too.
        if (c->_awake && !c->_destroyed) {
            c->RunApplicationPause(p_paused);
        }
    }
}

void World::RequestDestroy(GameObject& p_object) {
    // The flag keeps an object from being queued twice when several callers ask for its
    // destruction in one frame.
    if (p_object._destroyRequested) {
        return;
    }
    if (!inFrame) {
        DestroyNow(p_object);
        return;
    }
    p_object._destroyRequested = true;
    _pendingDestroy.push_back(&p_object);
}

void World::FlushDestroyed() {
    while (!_pendingDestroy.empty()) {
        std::vector<GameObject*> batch;
        // Swapping empties the member list, so destruction requested by an OnDestroy gathers there
        // and is handled by the next round of the loop.
        batch.swap(_pendingDestroy);
        // A parent destroyed in the same batch takes its children with it.
        std::unordered_set<const GameObject*> doomed(batch.begin(), batch.end());
        for (GameObject* object : batch) {
            bool ancestorDoomed = false;
            for (GameObject* p = object->Parent(); p != nullptr; p = p->Parent()) {
                if (doomed.contains(p)) {
                    ancestorDoomed = true;
                    break;
                }
            }
            if (!ancestorDoomed) {
                DestroyNow(*object);
            }
        }
    }
}

void World::CollectSubtree(GameObject& p_root, std::unordered_set<const GameObject*>& p_out) {
    // The root counts as part of its own subtree. The set is added to, not cleared, so callers
    // pass an empty one.
    p_out.insert(&p_root);
    for (const auto& child : p_root.Children()) {
        CollectSubtree(*child, p_out);
    }
}

void World::Unregister(GameObject& p_object) {
    // Children go first, so a parent's components get their OnDestroy after those of everything
    // below it.
    for (const auto& child : p_object._children) {
        Unregister(*child);
    }
    for (const auto& c : p_object._components) {
        c->RunDestroy();
    }
    p_object.MarkDestroyed();
}

void World::DestroyNow(GameObject& p_object) {
    std::unordered_set<const GameObject*> subtree;
    CollectSubtree(p_object, subtree);
    // Tasks stop before the first OnDestroy runs, and both happen while the whole subtree is still
    // in memory.
    Tasks::KillBoundTo(subtree);
    Unregister(p_object);
    // The filter reads each component to find its object, so it must run before the subtree is
    // freed. Erasing keeps the remaining order, so no new sort is needed.
    std::erase_if(_components, [&](const Component* c) { return subtree.contains(c->_gameObject); });
    std::erase_if(_pendingAwake, [&](const Component* c) { return subtree.contains(c->_gameObject); });
    std::erase_if(_pendingDestroy, [&](const GameObject* o) { return subtree.contains(o); });

    auto& siblings = p_object._parent ? p_object._parent->_children : _roots;
    auto it =
        std::find_if(siblings.begin(), siblings.end(), [&](const auto& o) { return o.get() == &p_object; });
    if (it != siblings.end()) {
        // Ownership is taken out of the list before the slot is erased, so the destructors run
        // when the list is already consistent.
        std::unique_ptr<GameObject> doomed = std::move(*it);
        siblings.erase(it);
        doomed.reset();
    }
}

void World::DestroyRoots(bool p_all) {
    // A component's OnDestroy may destroy other roots at once: skip those already gone.
    std::vector<std::pair<GameObject*, std::weak_ptr<bool>>> doomed;
    for (const auto& root : _roots) {
        if (p_all || !root->_dontDestroyOnLoad) {
            doomed.emplace_back(root.get(), root->LifeToken());
        }
    }
    for (const auto& [root, life] : doomed) {
        if (!life.expired()) {
            DestroyNow(*root);
        }
    }
}

} // namespace engine
