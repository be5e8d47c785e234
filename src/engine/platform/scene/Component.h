#pragma once

#include <cstdint>

namespace engine {

class GameObject;
class RectTransform;
class World;

// A piece of behaviour on a GameObject. The engine calls the private hooks through its
// non-virtual Run* steps, so a component cannot run its own lifecycle out of order.
class Component {
public:
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    virtual ~Component() = default;

    GameObject& gameObject() const { return *_gameObject; }
    RectTransform& rectTransform() const;

    // A disabled component gets no Start or Update; its object's other components still run.
    bool enabled = true;
    bool IsActiveAndEnabled() const;
    bool IsStarted() const { return _started; }

    // Lower runs earlier in every step; the data manager uses -25.
    virtual int ExecutionOrder() const { return 0; }

private:
    friend class GameObject;
    friend class World;

    virtual void Awake() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool) {}

    void RunAwake();
    void RunStart();
    void RunUpdate();
    void RunDestroy();
    void RunApplicationPause(bool p_paused);

    GameObject* _gameObject = nullptr;
    std::uint64_t _sequence = 0;
    bool _awake = false;
    bool _started = false;
    bool _destroyed = false;
};

} // namespace engine
