#pragma once

#include "core/E_KeyCode.h"
#include "core/E_LetterState.h"
#include "platform/scene/Color.h"
#include "platform/scene/Component.h"
#include "platform/scene/Event.h"

namespace engine {
class Image;
class Text;
} // namespace engine

namespace Tessory::Managers {

// One key of the on-screen keyboard. It sends its code when pressed and shows the best
// state reported for its letter since the last board reset.
class Key : public engine::Component {
public:
    static constexpr float COLOR_TIME = 0.4f;

    E_KeyCode keyCode = E_KeyCode::Q;
    engine::Image* keyImage = nullptr;
    engine::Color baseColor;
    engine::Color notInWordColor;
    engine::Color incorrectSpotColor;
    engine::Color correctSpotColor;
    // The letter, and its colour on each of the four backgrounds.
    engine::Text* keyLabel = nullptr;
    engine::Color baseLetterColor{1, 1, 1, 1};
    engine::Color notInWordLetterColor{1, 1, 1, 1};
    engine::Color incorrectSpotLetterColor{1, 1, 1, 1};
    engine::Color correctSpotLetterColor{1, 1, 1, 1};

    void KeyButton();
    // A report for this key's letter raises its colour when it tells more than the best one
    // so far (CorrectSpot over IncorrectSpot over NotInWord); it never lowers it.
    void WordSubmitHandle(E_KeyCode p_KeyCode, E_LetterState p_LetterState);
    // Back to the base colour at once: the only way down.
    void BoardResetHandle();

    E_LetterState CachedState() const { return _cachedState; }
    // Shows the remembered state in the colours set now, at once (after a palette change).
    void RefreshColors();

private:
    void Awake() override;
    engine::Color ColorFor(E_LetterState p_LetterState) const;
    engine::Color LetterColorFor(E_LetterState p_LetterState) const;
    std::string ColorTweenId() const;

    E_LetterState _cachedState = E_LetterState::Base;
    engine::Subscription _wordSubmitSubscription;
    engine::Subscription _boardResetSubscription;
};

} // namespace Tessory::Managers
