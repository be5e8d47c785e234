/*
 * Turns a registry entry into a layout and a layout into the object tree that a screen component
 * works on. The header's Create calls CreateFrame, adds the screen component to the returned root,
 * then lets Configure tie the two together. The children are found again by name, so both steps
 * must use the same name constants.
 */
#include "screens/ScreenBuilder.h"

#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/GraphicRaycaster.h"
#include "platform/ui/Image.h"
#include "platform/ui/PointerHandlers.h"
#include "screens/ScreensManager.h"

namespace Tessory::Managers {

namespace {
// A pop-up's dark backdrop: a tap on it is the screen manager's to answer (back, or nothing).
class BackdropTap : public engine::Component, public engine::IPointerClickHandler {
public:
    void OnPointerClick(const engine::PointerEventData&) override {
        // The backdrop is a direct child of the screen's root, so one step up finds the screen;
        // nested any deeper, its taps would be ignored.
        engine::GameObject* root = gameObject().Parent();
        const ScreenBase* screen = root != nullptr ? root->GetComponent<ScreenBase>() : nullptr;
        if (ScreensManager* screens = ScreensManager::Instance(); screens != nullptr && screen != nullptr) {
            screens->BackdropTapped(*screen);
        }
    }
};
} // namespace

ScreenLayout ScreenBuilder::LayoutOf(const ScreenEntry& p_entry,
                                     std::optional<engine::Color> p_darkUnderlayColor) {
    ScreenLayout layout;
    layout.name = p_entry.name;
    layout.type = p_entry.type;
    layout.sortOrder = p_entry.sortOrder;
    layout.darkUnderlayColor = p_darkUnderlayColor;
    return layout;
}

engine::GameObject& ScreenBuilder::CreateFrame(std::string p_className, const ScreenLayout& p_layout,
                                               engine::GameObject* p_parent) {
    engine::GameObject& root = engine::GameObject::Create(std::move(p_className), p_parent);
    root.Rect().Stretch();
    root.AddComponent<engine::Canvas>().sortOrder = p_layout.sortOrder;
    root.AddComponent<engine::CanvasScaler>();
    // ScreenBase::Awake looks up the canvas, this raycaster and the group on its own object, so
    // they are in place before Create adds the screen.
    root.AddComponent<engine::GraphicRaycaster>();
    root.AddComponent<engine::CanvasGroup>();

    // Made before the content root, so that the backdrop comes first among the children and lies
    // beneath the content.
    if (p_layout.darkUnderlayColor) {
        engine::GameObject& underlay = engine::GameObject::Create(DARK_UNDERLAY_NAME, &root);
        underlay.Rect().Stretch();
        underlay.AddComponent<engine::Image>().color = *p_layout.darkUnderlayColor;
        underlay.AddComponent<BackdropTap>();
    }
    engine::GameObject::Create(SCREEN_OBJECT_NAME, &root).Rect().Stretch();
    return root;
}

void ScreenBuilder::Configure(ScreenBase& p_screen, const ScreenLayout& p_layout) {
    engine::GameObject& root = p_screen.gameObject();
    // ScreenBase::Awake logs an error when screenObject is null and takes the backdrop's image
    // from darkUnderlayGameObject, so both have to be set before it runs.
    p_screen.screenObject = root.Child(SCREEN_OBJECT_NAME);
    p_screen.darkUnderlayGameObject = root.Child(DARK_UNDERLAY_NAME);
    p_screen.cachedScreenName = p_layout.name;
    p_screen.screenType = p_layout.type;
}

} // namespace Tessory::Managers
