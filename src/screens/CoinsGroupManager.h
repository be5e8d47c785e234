#pragma once

#include "platform/scene/Component.h"
#include "platform/scene/Event.h"

namespace engine {
class CanvasGroup;
class Text;
} // namespace engine

namespace Tessory::Managers {

// A coins counter: fades in on its first frame and rolls its label from the old amount to
// the new one whenever the player's coins change, also while its screen is closed.
class CoinsGroupManager : public engine::Component {
public:
    static constexpr float FADE_IN_DURATION = 1.0f;

    engine::CanvasGroup* canvasGroup = nullptr;
    engine::Text* coinsValueLabel = nullptr;

    void CoinsModifyHandle(int p_CurrentValue);

private:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    engine::Subscription _coinsModifySubscription;
};

} // namespace Tessory::Managers
