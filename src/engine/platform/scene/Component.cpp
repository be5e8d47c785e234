/*
 * Runs a component's lifecycle hooks through steps that catch and log what the hooks throw. The
 * _awake, _started and _destroyed flags let Awake, Start and OnDestroy run at most once each, with
 * Start only after Awake. RunUpdate and RunApplicationPause test no flags, so their caller decides
 * which components get them.
 */
#include "platform/scene/Component.h"

#include <cxxabi.h>
#include <spdlog/spdlog.h>

#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <typeinfo>

#include "platform/scene/GameObject.h"

namespace engine {
namespace {
std::string TypeName(const Component& p_component) {
    int status = 0;
    const char* mangled = typeid(p_component).name();
    // __cxa_demangle returns a malloc buffer, hence free as the deleter.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                     std::free);
    return status == 0 && demangled ? demangled.get() : mangled;
}

// An error in one component's step is logged and the frame goes on, as a player expects
// from a game that must never crash on bad input.
template <typename Fn>
void Guarded(const Component& p_component, const char* p_step, Fn&& p_fn) {
    try {
        p_fn();
    } catch (const std::exception& e) {
        spdlog::error("{}::{}(): {}", TypeName(p_component), p_step, e.what());
    } catch (...) {
        spdlog::error("{}::{}(): unknown error", TypeName(p_component), p_step);
    }
}
} // namespace

RectTransform& Component::rectTransform() const {
    return _gameObject->Rect();
}

bool Component::IsActiveAndEnabled() const {
    return enabled && !_destroyed && _gameObject->ActiveInHierarchy();
}

void Component::RunAwake() {
    if (_awake || _destroyed) {
        return;
    }
    // Set before the hook runs, so a nested call returns early and an Awake that throws is not
    // retried.
    _awake = true;
    Guarded(*this, "Awake", [this] { Awake(); });
}

void Component::RunStart() {
    if (_started || !_awake || _destroyed) {
        return;
    }
    _started = true;
    Guarded(*this, "Start", [this] { Start(); });
}

void Component::RunUpdate() {
    Guarded(*this, "Update", [this] { Update(); });
}

void Component::RunDestroy() {
    if (_destroyed) {
        return;
    }
    _destroyed = true;
    // A component that never woke has nothing to undo, so it gets no OnDestroy.
    if (_awake) {
        Guarded(*this, "OnDestroy", [this] { OnDestroy(); });
    }
}

void Component::RunApplicationPause(bool p_paused) {
    Guarded(*this, "OnApplicationPause", [this, p_paused] { OnApplicationPause(p_paused); });
}

} // namespace engine
