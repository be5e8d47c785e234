#pragma once

#include "core/E_KeyCode.h"
#include "platform/scene/Component.h"
#include "platform/scene/Event.h"
#include "platform/scene/Singleton.h"

namespace Tessory::Managers {

// The one way key presses reach the board.
class KeyboardManager : public engine::Component, public engine::Singleton<KeyboardManager> {
public:
    static inline engine::Event<E_KeyCode> OnKeyPressed;

    void KeyPressed(E_KeyCode p_KeyCode);

private:
    void Awake() override;
    void OnDestroy() override;
};

} // namespace Tessory::Managers
