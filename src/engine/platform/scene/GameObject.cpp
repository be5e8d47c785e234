/*
 * Builds and walks the scene tree, in which each node is owned by its parent's child list or, for
 * a root, by the world's root list. Creation, destruction requests and component registration go
 * through the World singleton, while lookups and active checks follow the child and parent links
 * directly. Switching an object off stops the tasks bound to its subtree, and switching it on
 * hands the subtree to the world to be awakened.
 */
#include "platform/scene/GameObject.h"

#include <algorithm>

#include "platform/scene/Tasks.h"
#include "platform/scene/World.h"

namespace engine {

GameObject::GameObject(std::string p_name)
    : _name(std::move(p_name)), _instanceId(World::Get().NextInstanceId()), _rect(*this) {}

// Code that has locked the life token can outlive the object, so the flag must read false and not
// merely expire.
GameObject::~GameObject() {
    *_life = false;
}

GameObject& GameObject::Create(std::string p_name, GameObject* p_parent) {
    std::unique_ptr<GameObject> object(new GameObject(std::move(p_name)));
    // Taken before the move empties the pointer; it stays valid when the owning vector grows,
    // because the object itself is on the heap.
    GameObject& ref = *object;
    ref._parent = p_parent;
    if (p_parent != nullptr) {
        p_parent->_children.push_back(std::move(object));
    } else {
        World::Get().Roots().push_back(std::move(object));
    }
    return ref;
}

void GameObject::Destroy(GameObject& p_object) {
    World::Get().RequestDestroy(p_object);
}

void GameObject::DontDestroyOnLoad(GameObject& p_object) {
    GameObject* root = &p_object;
    while (root->_parent != nullptr) {
        root = root->_parent;
    }
    root->_dontDestroyOnLoad = true;
}

namespace {
// Matches names from the last segment upwards: for "Menu/Play" the object must be "Play" and its
// parent "Menu". Ancestors above the first segment are not checked.
bool PathEndsWith(const GameObject& p_object, std::string_view p_path) {
    const GameObject* o = &p_object;
    while (!p_path.empty()) {
        if (o == nullptr) {
            return false;
        }
        const auto slash = p_path.rfind('/');
        const std::string_view last = slash == std::string_view::npos ? p_path : p_path.substr(slash + 1);
        if (o->Name() != last) {
            return false;
        }
        p_path = slash == std::string_view::npos ? std::string_view{} : p_path.substr(0, slash);
        o = o->Parent();
    }
    return true;
}

GameObject* FindIn(const std::vector<std::unique_ptr<GameObject>>& p_objects, std::string_view p_path) {
    for (const auto& o : p_objects) {
        // Skipping here also hides everything below the object.
        if (!o->ActiveSelf() || o->IsDestroyed()) {
            continue;
        }
        if (PathEndsWith(*o, p_path)) {
            return o.get();
        }
        if (GameObject* found = FindIn(o->Children(), p_path)) {
            return found;
        }
    }
    return nullptr;
}
} // namespace

GameObject* GameObject::FindActive(std::string_view p_nameOrPath) {
    while (!p_nameOrPath.empty() && p_nameOrPath.front() == '/') {
        p_nameOrPath.remove_prefix(1);
    }
    if (p_nameOrPath.empty()) {
        return nullptr;
    }
    return FindIn(World::Get().Roots(), p_nameOrPath);
}

std::string GameObject::Path() const {
    return _parent ? _parent->Path() + "/" + _name : _name;
}

void GameObject::SetActive(bool p_active) {
    if (_activeSelf == p_active) {
        return;
    }
    // Must be read before the flag changes. Under an inactive parent both states are inactive, so
    // neither branch runs.
    const bool wasActive = ActiveInHierarchy();
    _activeSelf = p_active;
    if (wasActive && !p_active) {
        // Work bound to a switched-off object stops, as it would on destruction.
        std::unordered_set<const GameObject*> subtree;
        World::CollectSubtree(*this, subtree);
        Tasks::KillBoundTo(subtree);
    } else if (!wasActive && ActiveInHierarchy()) {
        World::Get().AwakeSubtree(*this);
    }
}

bool GameObject::ActiveInHierarchy() const {
    for (const GameObject* o = this; o != nullptr; o = o->_parent) {
        if (!o->_activeSelf) {
            return false;
        }
    }
    return true;
}

GameObject* GameObject::Child(std::string_view p_name) const {
    for (const auto& c : _children) {
        if (c->_name == p_name) {
            return c.get();
        }
    }
    return nullptr;
}

// Tests only the descendants' own flags, so it also works when this object is inactive.
GameObject* GameObject::FindActiveBelow(std::string_view p_name) const {
    for (const auto& child : _children) {
        if (!child->_activeSelf) {
            continue;
        }
        if (child->_name == p_name) {
            return child.get();
        }
        if (GameObject* found = child->FindActiveBelow(p_name)) {
            return found;
        }
    }
    return nullptr;
}

void GameObject::Attach(std::unique_ptr<Component> p_component) {
    // The owner is set before the world gets the component, since gameObject() dereferences this
    // pointer.
    p_component->_gameObject = this;
    Component& ref = *p_component;
    _components.push_back(std::move(p_component));
    World::Get().Register(ref);
}

// Token holders see the object as gone from here on, even while it still exists in memory.
void GameObject::MarkDestroyed() {
    _destroyRequested = true;
    *_life = false;
}

} // namespace engine
