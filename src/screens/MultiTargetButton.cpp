#include "screens/MultiTargetButton.h"

#include "platform/scene/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiTweens.h"
#include "screens/MultiTargetButtonConfigs.h"

void MultiTargetButton::Awake() {
    engine::Button::Awake();
    targetConfigs = gameObject().GetComponent<MultiTargetButtonConfigs>();
    // The button's own creation step ran before the lists were known: show its state now,
    // or a button built non-interactable would look enabled until its first change.
    DoStateTransition(CurrentState(), true);
}

void MultiTargetButton::DoStateTransition(engine::SelectionState p_state, bool p_instant) {
    if (targetConfigs == nullptr || transition == Transition::None) {
        return;
    }
    // The colour multiplier is not applied.
    const engine::Color color = colors.ForState(p_state);
    for (engine::Image* image : targetConfigs->targetImageList) {
        if (image != nullptr) {
            engine::tween::CrossFadeColor(*image, color, p_instant ? 0.0f : colors.fadeDuration);
        }
    }
    const float alpha =
        p_state == engine::SelectionState::Disabled ? MultiTargetButtonConfigs::DISABLED_TEXT_ALPHA : 1.0f;
    for (engine::Text* label : targetConfigs->targetTextList) {
        if (label != nullptr) {
            engine::tween::CrossFadeAlpha(*label, alpha, colors.fadeDuration);
        }
    }
}
