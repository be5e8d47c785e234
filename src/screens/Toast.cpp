#include "screens/Toast.h"

#include <spdlog/spdlog.h>

#include "platform/scene/GameObject.h"
#include "platform/scene/Tasks.h"
#include "platform/scene/Tween.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiTweens.h"
#include "screens/ScreenTheme.h"

namespace Tessory::Managers {

namespace {
constexpr const char* FADE_TWEEN_ID = "ToastFade";
} // namespace

void Toast::Awake() {
    ClaimInstance(this);
}

void Toast::OnDestroy() {
    _displayHandle.Kill();
    ReleaseInstance();
}

void Toast::Show(const std::string& p_text) {
    spdlog::debug("[Toast] {}", p_text);
    if (Toast* toast = Instance()) {
        toast->Display(p_text);
    }
}

std::string Toast::CurrentText() const {
    if (panelObject == nullptr || messageLabel == nullptr || !panelObject->ActiveInHierarchy()) {
        return {};
    }
    return messageLabel->text;
}

void Toast::Display(const std::string& p_text) {
    if (messageLabel != nullptr) {
        messageLabel->text = p_text;
    }
    if (panelObject != nullptr) {
        panelObject->SetActive(true);
    }
    // Newest wins: the running message stops where it is and the new one fades in from there.
    _displayHandle.Start(engine::StartRule::KillRunning, nullptr, [this] { return C_Display(); });
}

engine::Task Toast::C_Display() {
    engine::Tweens::Kill(FADE_TWEEN_ID);
    if (canvasGroup != nullptr) {
        engine::tween::Fade(*canvasGroup, 1, FADE_IN).SetId(FADE_TWEEN_ID);
    }
    co_await engine::WaitForSeconds{FADE_IN + HOLD};
    if (canvasGroup != nullptr) {
        engine::tween::Fade(*canvasGroup, 0, FADE_OUT).SetEase(engine::Ease::InQuad).SetId(FADE_TWEEN_ID);
    }
    co_await engine::WaitForSeconds{FADE_OUT};
    // Off while hidden, so an idle screen draws nothing for it.
    if (panelObject != nullptr) {
        panelObject->SetActive(false);
    }
}

Toast& BuildToast(engine::GameObject& p_parent) {
    using Theme = ScreenTheme;
    engine::GameObject& root = engine::GameObject::Create(Toast::OBJECT_NAME, &p_parent);
    root.Rect().Stretch();
    root.AddComponent<engine::Canvas>().sortOrder = Theme::SORT_TOAST;
    auto& group = root.AddComponent<engine::CanvasGroup>();
    group.alpha = 0;
    group.blocksRaycasts = false;
    group.interactable = false;

    // On the board's top edge, over the top bar: near where the player looks, without
    // hiding the first row, whose colours often explain the message.
    engine::GameObject& panel =
        Theme::Panel(root, "Panel", {0.5f, 1}, {0, -128}, {860, 100}, Theme::TOAST_BACKGROUND, 28);
    engine::Text& label = Theme::PlacedLabel(panel, "Message", "", Theme::BODY_SIZE, {0.5f, 0.5f}, {0, 0},
                                             {800, 84}, Theme::TOAST_TEXT);

    auto& toast = root.AddComponent<Toast>();
    toast.canvasGroup = &group;
    toast.panelObject = &panel;
    toast.messageLabel = &label;
    // The root stays active, so that the toast is there before its first message.
    panel.SetActive(false);
    return toast;
}

} // namespace Tessory::Managers
