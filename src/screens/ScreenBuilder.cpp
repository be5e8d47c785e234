/*
 * Builds a screen in two steps around the moment its component is added: CreateFrame makes the
 * object tree first, then Configure connects the finished screen to that tree.
 */
#include "screens/ScreenBuilder.h"

#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/GraphicRaycaster.h"
#include "platform/ui/Image.h"

namespace Tessory::Managers {

engine::GameObject& ScreenBuilder::CreateFrame(std::string p_className, const ScreenLayout& p_layout,
                                               engine::GameObject* p_parent) {
    engine::GameObject& root = engine::GameObject::Create(std::move(p_className), p_parent);
    root.Rect().Stretch();
    // ScreenBase::Awake looks up the Canvas, GraphicRaycaster and CanvasGroup on this same object,
    // so all three are added before Create adds the screen component.
    root.AddComponent<engine::Canvas>().sortOrder = p_layout.sortOrder;
    root.AddComponent<engine::CanvasScaler>();
    root.AddComponent<engine::GraphicRaycaster>();
    root.AddComponent<engine::CanvasGroup>();

    if (p_layout.darkUnderlayColor) {
        engine::GameObject& underlay = engine::GameObject::Create(DARK_UNDERLAY_NAME, &root);
        underlay.Rect().Stretch();
        underlay.AddComponent<engine::Image>().color = *p_layout.darkUnderlayColor;
    }
    engine::GameObject::Create(SCREEN_OBJECT_NAME, &root).Rect().Stretch();
    return root;
}

void ScreenBuilder::Configure(ScreenBase& p_screen, const ScreenLayout& p_layout) {
    engine::GameObject& root = p_screen.gameObject();
    // The children are found by the same name constants CreateFrame gave them, so both methods
    // must go on using those constants.
    p_screen.screenObject = root.Child(SCREEN_OBJECT_NAME);
    p_screen.darkUnderlayGameObject = root.Child(DARK_UNDERLAY_NAME);
    p_screen.cachedScreenName = p_layout.name;
    p_screen.screenType = p_layout.type;
}

} // namespace Tessory::Managers
