#pragma once

#include <functional>
#include <string>

#include "core/E_LetterState.h"
#include "platform/scene/Component.h"

namespace engine {
class CanvasGroup;
class GameObject;
class RectTransform;
class Text;
} // namespace engine

namespace Tessory::Managers {

// One box of the board: a neutral layer (empty or typed), three result layers and a hint
// overlay. Every change is a short tween; the operations return at once and do not stop
// tweens already running on the box.
class LetterBox : public engine::Component {
public:
    static constexpr float FLIP_DELAY = 0.2f;
    static constexpr float FLIP_TIME = 0.2f;
    static constexpr float TYPED_START_Y = 54;
    static constexpr float TYPED_REST_Y = 4;

    engine::CanvasGroup* hintCanvasGroup = nullptr;
    engine::Text* hintLetterLabel = nullptr;
    engine::GameObject* blackGroup = nullptr;
    engine::RectTransform* blackGroupRectTransform = nullptr;
    engine::GameObject* blackLetterObject = nullptr;
    engine::Text* blackLetterLabel = nullptr;
    engine::RectTransform* blackLetterRectTransform = nullptr;
    engine::GameObject* grayGroup = nullptr;
    engine::RectTransform* grayGroupRectTransform = nullptr;
    engine::Text* grayLetterLabel = nullptr;
    engine::GameObject* yellowGroup = nullptr;
    engine::RectTransform* yellowGroupRectTransform = nullptr;
    engine::Text* yellowLetterLabel = nullptr;
    engine::GameObject* greenGroup = nullptr;
    engine::RectTransform* greenGroupRectTransform = nullptr;
    engine::GameObject* greenLetterObject = nullptr;
    engine::Text* greenLetterLabel = nullptr;
    engine::RectTransform* greenLetterRectTransform = nullptr;

    void ResetData();
    void SetLetter(const std::string& p_Letter);
    void EraseLetter();
    void SetLetterState(E_LetterState p_State);
    void SetAsHint(const std::string& p_Letter);

    // The state the box shows: Base while the neutral layer is on, else its result layer's.
    E_LetterState ShownState() const;

private:
    // Closes a layer to zero height and opens it again after FLIP_DELAY; the layer is shown
    // when the opening starts, and p_onStart runs then too.
    void FlipLayer(engine::GameObject& p_layer, engine::RectTransform& p_rect,
                   std::function<void()> p_onStart = {});
    // The typed letter grows from half size and drops into place.
    void DropLetter();
};

} // namespace Tessory::Managers
