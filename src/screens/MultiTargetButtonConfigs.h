#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "audio/E_AudioClipType.h"
#include "platform/scene/Component.h"
#include "platform/scene/Task.h"
#include "platform/scene/TaskHandle.h"
#include "platform/ui/PointerHandlers.h"

namespace engine {
class Image;
class Text;
} // namespace engine

class MultiTargetButton;

// The touch feedback of a MultiTargetButton on the same object: a press animation, a tap
// sound, a short lock against repeated taps, and the lists of images and labels that the
// button's state colours reach. Add it before the button, so that a click hears the
// button's state before the button's own listeners change it.
class MultiTargetButtonConfigs : public engine::Component,
                                 public engine::IPointerClickHandler,
                                 public engine::IPointerDownHandler,
                                 public engine::IPointerUpHandler {
public:
    enum class E_ButtonEffects : std::int32_t { None = 0, Pressed = 1, Bounce = 2, ShrinkHorizontal = 3 };

    static constexpr float TWEEN_ANIM_TIME = 0.04f;
    static constexpr float DISABLED_TEXT_ALPHA = 0.6f;

private:
    MultiTargetButton* _buttonComponent = nullptr;

public:
    E_ButtonEffects pressEffect = E_ButtonEffects::None;
    E_AudioClipType tapSound = E_AudioClipType::None;
    float disableTimeAfterClick = 0.5f;
    std::vector<engine::Image*> targetImageList;
    std::vector<engine::Text*> targetTextList;

    void OnPointerClick(const engine::PointerEventData& p_event) override;
    void OnPointerDown(const engine::PointerEventData& p_event) override;
    void OnPointerUp(const engine::PointerEventData& p_event) override;

    void DisableButtonAfterClick();
    void PlayAnimation(bool p_state);

    bool IsLocked() const { return _disableButtonHandle.IsRunning(); }

private:
    void Awake() override;
    void OnDestroy() override;
    bool ButtonInteractable() const;
    engine::Task C_DisableButtonAfterClick();

    engine::TaskHandle _disableButtonHandle;
    std::optional<std::string> _tweenID;
};
