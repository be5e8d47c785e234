#include "screens/ScreenBase.h"

#include <spdlog/spdlog.h>

#include "platform/scene/Ease.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/GraphicRaycaster.h"
#include "platform/ui/Image.h"
#include "platform/ui/UiTweens.h"

namespace Tessory::Managers {

void ScreenBase::Awake() {
    engine::GameObject& self = gameObject();
    _screenCanvas = self.GetComponent<engine::Canvas>();
    _screenRaycaster = self.GetComponent<engine::GraphicRaycaster>();
    _canvasGroup = self.GetComponent<engine::CanvasGroup>();
    if (_screenCanvas == nullptr || _screenRaycaster == nullptr || _canvasGroup == nullptr) {
        spdlog::error(
            "ScreenBase::Awake(): {} needs a Canvas, a GraphicRaycaster and a CanvasGroup on its object",
            self.Name());
    }
    if (screenObject == nullptr) {
        spdlog::error("ScreenBase::Awake(): {} has no screenObject", self.Name());
    }
    if (darkUnderlayGameObject != nullptr) {
        darkUnderlayImage = darkUnderlayGameObject->GetComponent<engine::Image>();
    }
    ActivateScreen(false);
}

bool ScreenBase::IsOpenOrOpening() const {
    return _fadeTween.IsActive() ? _fadeOpens : _isScreenOpen;
}

void ScreenBase::ShowScreen(bool p_Open) {
    // NOTE: compared with where the screen is heading rather than IsScreenOpen, so that a
    // screen asked to open while it still fades out (or to close before its fade-in has
    // begun) turns round instead of ending in the wrong state.
    if (p_Open != IsOpenOrOpening()) {
        AnimateScreen(p_Open);
    }
}

void ScreenBase::AnimateScreen(bool p_Open) {
    // Only this screen's own fade in the other direction gives way; nothing else is killed.
    _fadeTween.Kill();
    if (_canvasGroup == nullptr) {
        ActivateScreen(p_Open);
        return;
    }
    _fadeOpens = p_Open;
    engine::CanvasGroup* group = _canvasGroup;
    if (p_Open) {
        group->alpha = 0;
        group->blocksRaycasts = false;
        _fadeTween = engine::tween::Fade(*group, 1, FADE_DURATION)
                         .SetEase(engine::Ease::OutQuad)
                         .OnStart([this] { ActivateScreen(true); })
                         .OnComplete([group] { group->blocksRaycasts = true; });
    } else {
        _fadeTween =
            engine::tween::Fade(*group, 0, FADE_DURATION).SetEase(engine::Ease::OutQuad).OnComplete([this] {
                ActivateScreen(false);
            });
    }
}

void ScreenBase::ActivateScreen(bool p_State) {
    if (!p_State) {
        // Switched off at once (covered by a Full screen): a fade-in that has not begun yet
        // must not switch it on again.
        _fadeTween.Kill();
    }
    if (darkUnderlayGameObject != nullptr) {
        darkUnderlayGameObject->SetActive(p_State);
    }
    if (screenObject != nullptr) {
        screenObject->SetActive(p_State);
    }
    if (_screenCanvas != nullptr) {
        _screenCanvas->enabled = p_State;
    }
    if (_screenRaycaster != nullptr) {
        _screenRaycaster->enabled = p_State;
    }
    _isScreenOpen = p_State;
}

void ScreenBase::BlockScreenInteraction(bool p_State) {
    if (_canvasGroup != nullptr) {
        _canvasGroup->blocksRaycasts = !p_State;
    }
}

} // namespace Tessory::Managers
