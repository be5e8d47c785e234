#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/RectTransform.h"

namespace engine {

// A named node of the scene tree: active flag, children, owned components and a
// RectTransform. Parents own their children; the world owns the roots.
class GameObject {
public:
    // Creates an active object under p_parent, or a new root in the world.
    static GameObject& Create(std::string p_name, GameObject* p_parent = nullptr);
    // Destroys at the end of the current frame (at once outside a frame), children included.
    static void Destroy(GameObject& p_object);
    // Marks a root object to survive scene loads.
    static void DontDestroyOnLoad(GameObject& p_object);

    // The first active object with this name, or whose path ends with this "/"-separated path.
    static GameObject* FindActive(std::string_view p_nameOrPath);

    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;
    ~GameObject();

    const std::string& Name() const { return _name; }
    // Path from the root, joined by "/".
    std::string Path() const;
    int InstanceId() const { return _instanceId; }

    void SetActive(bool p_active);
    bool ActiveSelf() const { return _activeSelf; }
    bool ActiveInHierarchy() const;
    bool IsDestroyed() const { return _destroyRequested; }
    bool SurvivesSceneLoad() const { return _dontDestroyOnLoad; }

    GameObject* Parent() const { return _parent; }
    const std::vector<std::unique_ptr<GameObject>>& Children() const { return _children; }
    GameObject* Child(std::string_view p_name) const;
    // The first active descendant of that name, depth first; inactive branches are skipped.
    GameObject* FindActiveBelow(std::string_view p_name) const;

    RectTransform& Rect() { return _rect; }
    const RectTransform& Rect() const { return _rect; }

    template <typename T, typename... Args>
    T& AddComponent(Args&&... p_args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto component = std::make_unique<T>(std::forward<Args>(p_args)...);
        T& ref = *component;
        Attach(std::move(component));
        return ref;
    }

    template <typename T>
    T* GetComponent() const {
        for (const auto& c : _components) {
            if (auto* t = dynamic_cast<T*>(c.get())) {
                return t;
            }
        }
        return nullptr;
    }

    template <typename T>
    T* GetComponentInChildren() const {
        if (auto* t = GetComponent<T>()) {
            return t;
        }
        for (const auto& child : _children) {
            if (auto* t = child->GetComponentInChildren<T>()) {
                return t;
            }
        }
        return nullptr;
    }

    template <typename T>
    void GetComponentsInChildren(std::vector<T*>& p_out) const {
        for (const auto& c : _components) {
            if (auto* t = dynamic_cast<T*>(c.get())) {
                p_out.push_back(t);
            }
        }
        for (const auto& child : _children) {
            child->GetComponentsInChildren<T>(p_out);
        }
    }

    const std::vector<std::unique_ptr<Component>>& Components() const { return _components; }

    // Shared with tweens and tasks so that they can tell when the object is gone.
    std::weak_ptr<bool> LifeToken() const { return _life; }

private:
    friend class World;
    explicit GameObject(std::string p_name);
    void Attach(std::unique_ptr<Component> p_component);
    void MarkDestroyed();

    std::string _name;
    int _instanceId;
    bool _activeSelf = true;
    bool _destroyRequested = false;
    bool _dontDestroyOnLoad = false;
    GameObject* _parent = nullptr;
    std::vector<std::unique_ptr<GameObject>> _children;
    std::vector<std::unique_ptr<Component>> _components;
    RectTransform _rect;
    std::shared_ptr<bool> _life = std::make_shared<bool>(true);
};

} // namespace engine
