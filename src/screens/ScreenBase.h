#pragma once

#include "platform/scene/Component.h"
#include "platform/scene/Tween.h"
#include "screens/E_ScreenName.h"
#include "screens/E_ScreenType.h"

namespace engine {
class Canvas;
class CanvasGroup;
class GameObject;
class GraphicRaycaster;
class Image;
} // namespace engine

namespace Tessory::Managers {

// One screen of the user interface. Its object carries a canvas, an input blocker and a fade
// group; its content lives under screenObject, a child that is switched on and off with the
// screen while the screen's own object stays active. Every screen class derives from this
// one, and every override begins with the base behaviour.
class ScreenBase : public engine::Component {
public:
    static constexpr float FADE_DURATION = 0.4f;

    engine::GameObject* screenObject = nullptr;
    // Optional dark backdrop of a pop-up, switched together with the content.
    engine::GameObject* darkUnderlayGameObject = nullptr;

protected:
    engine::Image* darkUnderlayImage = nullptr;
    engine::Canvas* _screenCanvas = nullptr;
    engine::GraphicRaycaster* _screenRaycaster = nullptr;
    engine::CanvasGroup* _canvasGroup = nullptr;

private:
    bool _isScreenOpen = false;

public:
    E_ScreenName cachedScreenName = E_ScreenName::None;
    E_ScreenType screenType = E_ScreenType::None;

    // True from the first update of the fade-in until the end of the fade-out.
    bool IsScreenOpen() const { return _isScreenOpen; }
    // Where the screen is heading: the direction of a fade still running, else IsScreenOpen.
    bool IsOpenOrOpening() const;
    // A fade in either direction is running.
    bool IsFading() const { return _fadeTween.IsActive(); }

    // Fades the screen in or out when that changes where it is heading. Screens add their
    // own opening work after calling this; that work runs on every ShowScreen(true).
    virtual void ShowScreen(bool p_Open);
    virtual void AnimateScreen(bool p_Open);
    // Switches content, backdrop, canvas and input blocker at once, without a fade.
    virtual void ActivateScreen(bool p_State);
    // Stops (true) or resumes (false) taps; only the next fade-in unblocks otherwise.
    virtual void BlockScreenInteraction(bool p_State);

protected:
    // Looks up the parts on the screen's object and switches the screen off.
    void Awake() override;

private:
    engine::Tween _fadeTween;
    bool _fadeOpens = false;
};

} // namespace Tessory::Managers
