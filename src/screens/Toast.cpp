#include "screens/Toast.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <limits>
#include <vector>

#include "platform/scene/GameObject.h"
#include "platform/scene/Tasks.h"
#include "platform/scene/Tween.h"
#include "platform/sdk/HouseAdsBanner.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiTweens.h"
#include "platform/ui/UiWalk.h"
#include "screens/ScreenBuilder.h"
#include "screens/ScreenTheme.h"

namespace Tessory::Managers {

namespace {
constexpr const char* FADE_TWEEN_ID = "ToastFade";
// Steps between the places tried, in canvas units.
constexpr float PLACE_STEP = 10;
constexpr float MIN_ALPHA = 0.1f;
// Kept free around what the toast must not hide.
constexpr float CLEARANCE = 12;

bool IsInside(const engine::GameObject* p_object, const engine::GameObject& p_ancestor) {
    for (const engine::GameObject* o = p_object; o != nullptr; o = o->Parent()) {
        if (o == &p_ancestor) {
            return true;
        }
    }
    return false;
}

float Overlap(const engine::Rect& p_a, const engine::Rect& p_b) {
    const float w = std::min(p_a.x + p_a.width, p_b.x + p_b.width) - std::max(p_a.x, p_b.x);
    const float h = std::min(p_a.y + p_a.height, p_b.y + p_b.height) - std::max(p_a.y, p_b.y);
    return w > 0 && h > 0 ? w * h : 0;
}

// A label as large as it is laid out: one that pops in is read at its full size a moment later.
engine::Rect Unscaled(const engine::UiNode& p_node) {
    engine::Rect rect = p_node.rect;
    if (p_node.scale.x > 0 && p_node.scale.x < 1) {
        rect.x += rect.width / 2 - rect.width / p_node.scale.x / 2;
        rect.width /= p_node.scale.x;
    }
    if (p_node.scale.y > 0 && p_node.scale.y < 1) {
        rect.y += rect.height / 2 - rect.height / p_node.scale.y / 2;
        rect.height /= p_node.scale.y;
    }
    return rect;
}

// What a player reads now: every label with text in view and the banner, less what a pop-up's
// dark backdrop covers.
std::vector<engine::Rect> ReadableRects(const engine::GameObject& p_toast) {
    std::vector<engine::Rect> rects;
    engine::UiWalk::Visit([&](const engine::UiNode& p_node) {
        const engine::GameObject& object = *p_node.object;
        if (p_node.groupAlpha < MIN_ALPHA || IsInside(&object, p_toast)) {
            return;
        }
        if (object.Name() == ScreenBuilder::DARK_UNDERLAY_NAME) {
            rects.clear();
            return;
        }
        if (object.Name() == engine::HouseAdsBanner::VIEW_NAME) {
            rects.push_back(p_node.rect);
            return;
        }
        const auto* label = object.GetComponent<engine::Text>();
        if (label != nullptr && label->enabled && !label->text.empty() &&
            label->color.a * p_node.groupAlpha >= MIN_ALPHA) {
            rects.push_back(Unscaled(p_node));
        }
    });
    return rects;
}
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
    Place();
    if (panelObject != nullptr) {
        panelObject->SetActive(true);
    }
    // Newest wins: the running message stops where it is and the new one fades in from there.
    _displayHandle.Start(engine::StartRule::KillRunning, nullptr, [this] { return C_Display(); });
}

void Toast::Place() {
    if (panelObject == nullptr) {
        return;
    }
    engine::RectTransform& panel = panelObject->Rect();
    const engine::Rect root = gameObject().Rect().CanvasRect();
    const std::vector<engine::Rect> readable = ReadableRects(gameObject());
    // From the top down, the first place that hides the least; at best nothing.
    const float top = root.y + root.height - ScreenTheme::TOP_MARGIN;
    float bestY = PREFERRED_FROM_TOP;
    float bestOverlap = std::numeric_limits<float>::infinity();
    for (float y = top - panel.sizeDelta.y / 2; y - panel.sizeDelta.y / 2 >= root.y; y -= PLACE_STEP) {
        const engine::Rect band{root.x + (root.width - panel.sizeDelta.x) / 2 - CLEARANCE,
                                y - panel.sizeDelta.y / 2 - CLEARANCE, panel.sizeDelta.x + 2 * CLEARANCE,
                                panel.sizeDelta.y + 2 * CLEARANCE};
        float overlap = 0;
        for (const engine::Rect& rect : readable) {
            overlap += Overlap(band, rect);
        }
        if (overlap < bestOverlap) {
            bestOverlap = overlap;
            bestY = y - (root.y + root.height);
        }
        if (overlap == 0) {
            break;
        }
    }
    panel.anchoredPosition.y = bestY;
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

    // Placed at each message where it hides nothing a player reads (Place).
    engine::GameObject& panel = Theme::Panel(root, "Panel", {0.5f, 1}, {0, Toast::PREFERRED_FROM_TOP},
                                             {860, 100}, Theme::TOAST_BACKGROUND, 28);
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
