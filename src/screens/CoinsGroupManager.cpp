/*
 * Keeps a coins label in step with the player's coins, from a first plain value and fade-in to a
 * roll on each later change.
 */
#include "screens/CoinsGroupManager.h"

#include "assets/DataManager.h"
#include "core/GameplayData.h"
#include "platform/scene/Ease.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiTweens.h"
#include "screens/Notation.h"

namespace Tessory::Managers {

void CoinsGroupManager::Awake() {
    _coinsModifySubscription =
        Data::GameplayData::OnCoinsModify.Join([this](int p_value) { CoinsModifyHandle(p_value); });
}

void CoinsGroupManager::OnDestroy() {
    // The handler captures this, so the subscription must end with the component.
    _coinsModifySubscription.Leave();
}

void CoinsGroupManager::Start() {
    if (coinsValueLabel != nullptr) {
        coinsValueLabel->text = Notation::SpacedNumber(Data::DataManager::GameplayData().Coins());
    }
    if (canvasGroup != nullptr) {
        canvasGroup->alpha = 0;
        engine::tween::Fade(*canvasGroup, 1, FADE_IN_DURATION).SetEase(engine::Ease::OutQuad);
    }
}

void CoinsGroupManager::CoinsModifyHandle(int) {
    // The event's argument is ignored: the roll runs from the amount before the change.
    if (coinsValueLabel != nullptr) {
        const Data::GameplayData& gameplay = Data::DataManager::GameplayData();
        // Takes the new amount first and the old one second. PreviousCoins must already hold the
        // old amount when the event is raised.
        Notation::RollNumbers(gameplay.Coins(), gameplay.PreviousCoins, coinsValueLabel);
    }
}

} // namespace Tessory::Managers
