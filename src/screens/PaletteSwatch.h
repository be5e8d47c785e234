#pragma once

#include <functional>

#include "platform/scene/Component.h"
#include "platform/scene/Event.h"

namespace engine {
class GameObject;
}

namespace Tessory::Managers {

struct BoardPalette;

// Recolours the widgets of its object whenever the player switches palettes, and once when
// it wakes, so a screen opened later already shows the current one.
class PaletteSwatch : public engine::Component {
public:
    std::function<void(const BoardPalette&)> apply;

    static PaletteSwatch& Attach(engine::GameObject& p_object,
                                 std::function<void(const BoardPalette&)> p_apply);

private:
    void Awake() override;
    engine::Subscription _changedSubscription;
};

} // namespace Tessory::Managers
