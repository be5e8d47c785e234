/*
 * Turns pointer events and interactability into a selection state, and state changes into a colour
 * fade on the target graphic. Pointer handlers and SetInteractable react at once, while Update
 * catches changes in the fade groups above. All of them go through SetState, which skips repeated
 * states.
 */
#include "platform/ui/Button.h"

#include "platform/scene/GameObject.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/UiTweens.h"

namespace engine {

Color ColorBlock::ForState(SelectionState p_state) const {
    switch (p_state) {
    case SelectionState::Normal:
        return normalColor;
    case SelectionState::Highlighted:
        return highlightedColor;
    case SelectionState::Pressed:
        return pressedColor;
    case SelectionState::Selected:
        return selectedColor;
    case SelectionState::Disabled:
        return disabledColor;
    }
    // Reached only by a value outside the enum; white leaves the tint neutral.
    return {1, 1, 1, 1};
}

void Button::Awake() {
    // The instant flag forces the transition even though the state already starts as Normal, so
    // the graphic gets its first tint without a fade.
    SetState(IsInteractable() ? SelectionState::Normal : SelectionState::Disabled, true);
}

void Button::SetInteractable(bool p_interactable) {
    if (_interactable == p_interactable) {
        return;
    }
    _interactable = p_interactable;
    // Forgets the press, so enabling the button again does not bring back a pressed look.
    if (!_interactable) {
        _pressed = false;
    }
    SetState(IsInteractable() ? (_pressed ? SelectionState::Pressed : SelectionState::Normal)
                              : SelectionState::Disabled,
             false);
}

bool Button::IsInteractable() const {
    return _interactable && CanvasGroup::Interactable(gameObject());
}

void Button::Update() {
    // Fade groups above may change without telling the button; follow them.
    const bool canInteract = IsInteractable();
    if (!canInteract && _state != SelectionState::Disabled) {
        SetState(SelectionState::Disabled, false);
    } else if (canInteract && _state == SelectionState::Disabled) {
        // A press survives a group's temporary block: if the pointer is still down when the group
        // allows input again, the button returns to Pressed.
        SetState(_pressed ? SelectionState::Pressed : SelectionState::Normal, false);
    }
}

void Button::OnPointerDown(const PointerEventData&) {
    if (!IsInteractable()) {
        return;
    }
    _pressed = true;
    SetState(SelectionState::Pressed, false);
}

void Button::OnPointerUp(const PointerEventData&) {
    // Cleared even while disabled, otherwise Update would later restore Pressed for a pointer
    // already released.
    _pressed = false;
    if (IsInteractable()) {
        SetState(SelectionState::Normal, false);
    }
}

void Button::OnPointerClick(const PointerEventData&) {
    if (!IsInteractable() || !IsActiveAndEnabled()) {
        return;
    }
    // A listener may change the list (or destroy the button): walk a copy.
    const auto listeners = _onClick;
    // Listeners added during the click are not in the copy and first run on the next one.
    for (const auto& listener : listeners) {
        listener();
    }
}

void Button::SetState(SelectionState p_state, bool p_instant) {
    if (_state == p_state && !p_instant) {
        return;
    }
    _state = p_state;
    DoStateTransition(p_state, p_instant);
}

void Button::DoStateTransition(SelectionState p_state, bool p_instant) {
    // The state is already recorded by now; other transition kinds or a missing graphic only go
    // without the tint.
    if (transition != Transition::ColorTint || targetGraphic == nullptr) {
        return;
    }
    // The multiplier scales alpha too: a disabled alpha of 0.5 with a multiplier of 2 gives 1.
    const Color tint = colors.ForState(p_state) * Color{colors.colorMultiplier, colors.colorMultiplier,
                                                        colors.colorMultiplier, colors.colorMultiplier};
    tween::CrossFadeColor(*targetGraphic, tint, p_instant ? 0.0f : colors.fadeDuration);
}

} // namespace engine
