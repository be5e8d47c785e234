#pragma once

#include <functional>
#include <vector>

#include "platform/scene/Color.h"
#include "platform/scene/Component.h"
#include "platform/ui/PointerHandlers.h"

namespace engine {

class Image;

enum class SelectionState { Normal, Highlighted, Pressed, Selected, Disabled };

struct ColorBlock {
    Color normalColor{1, 1, 1, 1};
    Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color selectedColor{0.96f, 0.96f, 0.96f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    float colorMultiplier = 1;
    float fadeDuration = 0.1f;

    Color ForState(SelectionState p_state) const;
};

// A clickable control. The state transition is virtual so that a derived button can tint
// other targets than its one graphic.
class Button : public Component,
               public IPointerDownHandler,
               public IPointerUpHandler,
               public IPointerClickHandler {
public:
    enum class Transition { None, ColorTint, SpriteSwap, Animation };

    Transition transition = Transition::ColorTint;
    ColorBlock colors;
    Image* targetGraphic = nullptr;

    bool interactable() const { return _interactable; }
    void SetInteractable(bool p_interactable);
    // Its own flag and every fade group above it.
    bool IsInteractable() const;
    SelectionState CurrentState() const { return _state; }

    // Bound in the editor (the scene builder); run in order on a click.
    void AddListener(std::function<void()> p_listener) { _onClick.push_back(std::move(p_listener)); }

    void OnPointerDown(const PointerEventData& p_event) override;
    void OnPointerUp(const PointerEventData& p_event) override;
    void OnPointerClick(const PointerEventData& p_event) override;

protected:
    virtual void DoStateTransition(SelectionState p_state, bool p_instant);
    void Awake() override;

private:
    void Update() override;
    void SetState(SelectionState p_state, bool p_instant);

    bool _interactable = true;
    bool _pressed = false;
    SelectionState _state = SelectionState::Normal;
    std::vector<std::function<void()>> _onClick;
};

} // namespace engine
