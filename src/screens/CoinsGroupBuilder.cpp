#include "screens/CoinsGroupBuilder.h"

#include "platform/scene/GameObject.h"
#include "platform/ui/CanvasGroup.h"
#include "screens/CoinsGroupManager.h"
#include "screens/ScreenTheme.h"

namespace Tessory::Managers {

CoinsGroupManager& BuildCoinsGroup(engine::GameObject& p_parent, engine::Vec2 p_anchor,
                                   engine::Vec2 p_position) {
    using Theme = ScreenTheme;
    engine::GameObject& group =
        Theme::Panel(p_parent, "CoinsGroup", p_anchor, p_position, {300, 100}, Theme::SURFACE, 50);
    Theme::Coin(group, "Coin", {0, 0.5f}, {54, 0}, 72);
    auto& counter = group.AddComponent<CoinsGroupManager>();
    counter.canvasGroup = &group.AddComponent<engine::CanvasGroup>();
    counter.coinsValueLabel = &Theme::PlacedLabel(group, "CoinsValueLabel", "0", Theme::FIGURE_SIZE * 0.65f,
                                                  {1, 0.5f}, {-110, 0}, {190, 84}, Theme::TEXT);
    return counter;
}

} // namespace Tessory::Managers
