/*
 * Ties a recolouring function to the high contrast setting: it runs with the current palette on
 * waking and with the newly chosen one at each change.
 */
#include "screens/PaletteSwatch.h"

#include "core/GameSettings.h"
#include "platform/scene/GameObject.h"
#include "screens/BoardPalette.h"

namespace Tessory::Managers {

PaletteSwatch& PaletteSwatch::Attach(engine::GameObject& p_object,
                                     std::function<void(const BoardPalette&)> p_apply) {
    auto& swatch = p_object.AddComponent<PaletteSwatch>();
    swatch.apply = std::move(p_apply);
    return swatch;
}

void PaletteSwatch::Awake() {
    // The function is looked up at each event, so one assigned after waking still takes part from
    // the next switch on.
    _changedSubscription = Data::GameSettings::OnHighContrastChanged.Join([this](bool p_on) {
        if (apply) {
            apply(BoardPalette::For(p_on));
        }
    });
    if (apply) {
        apply(BoardPalette::Current());
    }
}

} // namespace Tessory::Managers
