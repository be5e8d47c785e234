/*
 * Turns pointer positions into handler calls on scene objects. A press is hit-tested, walked up
 * the parents to the nearest objects with a down and a click handler, and remembered in one shared
 * press state. The release takes that state, sends the up, then hit-tests again to decide on the
 * click. A release without a remembered press does nothing, so the down has to come first.
 */
#include "platform/ui/EventSystem.h"

#include <memory>
#include <vector>

#include "platform/scene/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/GraphicRaycaster.h"
#include "platform/ui/PointerHandlers.h"
#include "platform/ui/UiTraversal.h"

namespace engine {
namespace {
// The press in progress. The life token is held weakly, so remembering a press does not keep the
// token alive, and an expired one ends the press.
struct PressState {
    std::weak_ptr<bool> life;
    GameObject* pressed = nullptr; // the object whose handlers got the down
    GameObject* clickTarget = nullptr;
};

// Allocated once and not freed, so no destructor runs on it at program exit.
PressState& Press() {
    static auto* state = new PressState;
    return *state;
}

// The hit object itself is looked at first, then its parents. A disabled handler is passed over
// and the walk goes on; a null hit gives null.
template <typename Handler>
GameObject* HandlerTarget(GameObject* p_hit) {
    for (GameObject* o = p_hit; o != nullptr; o = o->Parent()) {
        for (const auto& c : o->Components()) {
            if (dynamic_cast<Handler*>(c.get()) != nullptr && c->IsActiveAndEnabled()) {
                return o;
            }
        }
    }
    return nullptr;
}

template <typename Handler, typename Fn>
void Send(GameObject* p_target, Fn p_fn) {
    if (p_target == nullptr) {
        return;
    }
    // Handlers may destroy or switch off the object; collect first.
    std::vector<Handler*> handlers;
    for (const auto& c : p_target->Components()) {
        if (auto* h = dynamic_cast<Handler*>(c.get()); h != nullptr && c->IsActiveAndEnabled()) {
            handlers.push_back(h);
        }
    }
    for (Handler* h : handlers) {
        p_fn(*h);
    }
}

bool Alive(const PressState& p_state) {
    auto life = p_state.life.lock();
    return life && *life;
}
} // namespace

GameObject* EventSystem::Raycast(Vec2 p_point) {
    const std::vector<Canvas*> canvases = UiTraversal::CanvasesInOrder();
    // Both lists are walked backwards, so what comes last in order is tested first and hides what
    // lies beneath it.
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
        Canvas& canvas = **it;
        auto* raycaster = canvas.gameObject().GetComponent<GraphicRaycaster>();
        if (raycaster == nullptr || !raycaster->enabled) {
            continue;
        }
        std::vector<Graphic*> graphics;
        UiTraversal::GraphicsInOrder(canvas, graphics);
        for (auto g = graphics.rbegin(); g != graphics.rend(); ++g) {
            Graphic& graphic = **g;
            if (!graphic.raycastTarget) {
                continue;
            }
            GameObject& object = graphic.gameObject();
            // A graphic with no area (scaled to 0) takes no taps, not even at its one point.
            const Rect rect = object.Rect().CanvasRect();
            if (rect.width > 0 && rect.height > 0 && rect.Contains(p_point) &&
                CanvasGroup::BlocksRaycasts(object)) {
                return &object;
            }
        }
    }
    return nullptr;
}

void EventSystem::PointerDown(Vec2 p_point) {
    GameObject* hit = Raycast(p_point);
    PressState& press = Press();
    press.pressed = HandlerTarget<IPointerDownHandler>(hit);
    press.clickTarget = HandlerTarget<IPointerClickHandler>(hit);
    GameObject* keep = press.pressed ? press.pressed : press.clickTarget;
    press.life = keep ? keep->LifeToken() : std::weak_ptr<bool>{};
    const PointerEventData event{p_point};
    Send<IPointerDownHandler>(press.pressed, [&](IPointerDownHandler& h) { h.OnPointerDown(event); });
}

void EventSystem::PointerUp(Vec2 p_point) {
    // Copied and reset before any handler runs, so a handler that starts a new press or calls
    // Reset does not have its state overwritten here.
    PressState press = Press();
    Press() = {};
    if (!Alive(press)) {
        return;
    }
    const PointerEventData event{p_point};
    // The up goes to the object that took the down, wherever the pointer is now.
    GameObject* upTarget =
        HandlerTarget<IPointerUpHandler>(press.pressed ? press.pressed : press.clickTarget);
    Send<IPointerUpHandler>(upTarget, [&](IPointerUpHandler& h) { h.OnPointerUp(event); });
    // Checked a second time because the up handler may have destroyed the object.
    if (!Alive(press) || press.clickTarget == nullptr) {
        return;
    }
    // The targets are compared, not the graphics hit: pressing a button's label and releasing on
    // its background still clicks, while releasing over another button does not.
    if (HandlerTarget<IPointerClickHandler>(Raycast(p_point)) == press.clickTarget) {
        Send<IPointerClickHandler>(press.clickTarget,
                                   [&](IPointerClickHandler& h) { h.OnPointerClick(event); });
    }
}

// Goes through the normal hit test, so an object covering the centre takes the tap instead.
void EventSystem::Tap(const GameObject& p_object) {
    const Vec2 centre = p_object.Rect().CanvasRect().Center();
    PointerDown(centre);
    PointerUp(centre);
}

void EventSystem::Reset() {
    Press() = {};
}

} // namespace engine
