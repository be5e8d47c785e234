#include "screens/MultiTargetButtonConfigs.h"

#include <fmt/format.h>

#include "audio/AudioManager.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Tween.h"
#include "screens/MultiTargetButton.h"

using engine::Ease;

void MultiTargetButtonConfigs::Awake() {
    _buttonComponent = gameObject().GetComponent<MultiTargetButton>();
}

void MultiTargetButtonConfigs::OnDestroy() {
    _disableButtonHandle.Kill();
}

bool MultiTargetButtonConfigs::ButtonInteractable() const {
    return _buttonComponent != nullptr && _buttonComponent->IsInteractable();
}

void MultiTargetButtonConfigs::OnPointerClick(const engine::PointerEventData&) {
    // NOTE: the click reaches this handler on a disabled button too. Only a click that the
    // button took may lock it: the lock ends by enabling the button, and a tap on a
    // disabled one must not switch it on half a second later.
    if (!ButtonInteractable()) {
        return;
    }
    if (Tessory::Managers::AudioManager* audio = Tessory::Managers::AudioManager::Instance()) {
        audio->PlaySound(tapSound, false);
    }
    if (disableTimeAfterClick != 0) {
        DisableButtonAfterClick();
    }
}

void MultiTargetButtonConfigs::OnPointerDown(const engine::PointerEventData&) {
    if (ButtonInteractable()) {
        PlayAnimation(true);
    }
}

void MultiTargetButtonConfigs::OnPointerUp(const engine::PointerEventData&) {
    // Also when disabled meanwhile, so the button always returns to its rest scale.
    PlayAnimation(false);
}

void MultiTargetButtonConfigs::DisableButtonAfterClick() {
    // Not bound to the object's active state: a lock cut short by a hidden screen would
    // leave the button disabled for good. The handle dies with the component.
    _disableButtonHandle.Start(engine::StartRule::KeepRunning, nullptr,
                               [this] { return C_DisableButtonAfterClick(); });
}

engine::Task MultiTargetButtonConfigs::C_DisableButtonAfterClick() {
    co_await engine::NextFrame{};
    if (_buttonComponent != nullptr) {
        _buttonComponent->SetInteractable(false);
    }
    co_await engine::WaitForSeconds{disableTimeAfterClick};
    if (_buttonComponent != nullptr) {
        _buttonComponent->SetInteractable(true);
    }
}

void MultiTargetButtonConfigs::PlayAnimation(bool p_state) {
    if (_tweenID) {
        engine::Tweens::Kill(*_tweenID);
    }
    _tweenID = fmt::format("ButtonTap_{}", gameObject().InstanceId());
    engine::RectTransform& rect = gameObject().Rect();
    const std::string& id = *_tweenID;

    switch (pressEffect) {
    case E_ButtonEffects::None:
        return;
    case E_ButtonEffects::Pressed:
        engine::tween::Scale(rect, p_state ? 0.94f : 1.0f, TWEEN_ANIM_TIME).SetId(id);
        return;
    case E_ButtonEffects::Bounce:
        if (p_state) {
            engine::tween::Scale(rect, 1.2f, TWEEN_ANIM_TIME).SetEase(Ease::OutBounce).SetId(id);
        } else {
            engine::tween::Scale(rect, 1.0f, TWEEN_ANIM_TIME).SetId(id);
        }
        return;
    case E_ButtonEffects::ShrinkHorizontal:
        if (p_state) {
            engine::tween::ScaleY(rect, 0.95f, TWEEN_ANIM_TIME).SetEase(Ease::OutQuad).SetId(id);
            engine::tween::ScaleX(rect, 1.05f, TWEEN_ANIM_TIME).SetEase(Ease::OutQuad).SetId(id);
        } else {
            engine::tween::Scale(rect, 1.0f, TWEEN_ANIM_TIME).SetId(id);
        }
        return;
    }
}
