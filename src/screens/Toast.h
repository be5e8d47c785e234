#pragma once

#include <string>

#include "platform/scene/Component.h"
#include "platform/scene/Singleton.h"
#include "platform/scene/Task.h"
#include "platform/scene/TaskHandle.h"

namespace engine {
class CanvasGroup;
class GameObject;
class Text;
} // namespace engine

namespace Tessory::Managers {

// A short message that fades in, stays a moment and fades out, placed where it hides no label
// a player reads (the highest such place; else where it hides least). One at a time: a new
// message replaces the one on screen and gets the whole time again. It never takes a tap.
class Toast : public engine::Component, public engine::Singleton<Toast> {
public:
    static constexpr float FADE_IN = 0.15f;
    static constexpr float HOLD = 1.05f;
    static constexpr float FADE_OUT = 0.3f;
    // Shown to gone: about 1.5 s.
    static constexpr float DURATION = FADE_IN + HOLD + FADE_OUT;
    static constexpr const char* OBJECT_NAME = "Toast";
    // The panel's centre below the top, where nothing better is found.
    static constexpr float PREFERRED_FROM_TOP = -128;

    engine::CanvasGroup* canvasGroup = nullptr;
    engine::GameObject* panelObject = nullptr;
    engine::Text* messageLabel = nullptr;

    // Shows p_text on the scene's toast; with no toast in the scene it is only logged.
    static void Show(const std::string& p_text);

    // The message on screen, empty when none.
    std::string CurrentText() const;

private:
    void Awake() override;
    void OnDestroy() override;
    void Display(const std::string& p_text);
    void Place();
    engine::Task C_Display();

    engine::TaskHandle _displayHandle;
};

// The toast on its own canvas above every screen, under p_parent (the safe area):
//   Toast          Canvas, CanvasGroup, Toast
//     Panel        the message's backdrop, switched on while a message shows
//       Message    the text
Toast& BuildToast(engine::GameObject& p_parent);

} // namespace Tessory::Managers
