/*
 * Creates the safe area container under the master canvas, stretched over it, and links the new
 * component to the canvas's scaler.
 */
#include "screens/NotchSafeAreaBuilder.h"

#include "platform/scene/GameObject.h"
#include "platform/ui/CanvasScaler.h"
#include "screens/NotchSafeArea.h"

namespace Tessory::Utility {

NotchSafeArea& BuildNotchSafeArea(engine::GameObject& p_masterCanvas) {
    engine::GameObject& container = engine::GameObject::Create(SAFE_AREA_CONTAINER_NAME, &p_masterCanvas);
    container.Rect().Stretch();
    NotchSafeArea& safeArea = container.AddComponent<NotchSafeArea>();
    // May be null when the canvas has no scaler; ReferenceResolution then works from its 1080 by
    // 1920 default.
    safeArea.masterCanvasScaler = p_masterCanvas.GetComponent<engine::CanvasScaler>();
    return safeArea;
}

} // namespace Tessory::Utility
