/*
 * Turns the coins pill drawn by ScreenTheme into a working counter by adding the managing
 * component to it.
 */
#include "screens/CoinsGroupBuilder.h"

#include "platform/scene/GameObject.h"
#include "platform/ui/CanvasGroup.h"
#include "screens/CoinsGroupManager.h"
#include "screens/ScreenTheme.h"

namespace Tessory::Managers {

CoinsGroupManager& BuildCoinsGroup(engine::GameObject& p_parent, engine::Vec2 p_anchor,
                                   engine::Vec2 p_position) {
    using Theme = ScreenTheme;
    const Theme::CoinsPanel panel = Theme::Coins(p_parent, "CoinsValueLabel", p_anchor, p_position);
    auto& counter = panel.object->AddComponent<CoinsGroupManager>();
    // Added to the pill's own object, so the counter's fade covers the coin and the label
    // together.
    counter.canvasGroup = &panel.object->AddComponent<engine::CanvasGroup>();
    counter.coinsValueLabel = panel.label;
    return counter;
}

} // namespace Tessory::Managers
