/*
 * Turns a press into a KeyPressed call and keeps one key's background and letter colours in step
 * with the board's reports. Awake joins two static BoardManager events: a submit report goes to
 * WordSubmitHandle, which may raise _cachedState and start colour tweens, and a reset puts the
 * state and colours back to base. Both colour tweens of a key share one id, so a single Kill stops
 * them together.
 */
#include "screens/Key.h"

#include <string>

#include "core/KeyboardManager.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Tween.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiTweens.h"
#include "screens/BoardManager.h"

namespace Tessory::Managers {

void Key::Awake() {
    // Every key hears the reports for all letters and picks out its own in the handler. The
    // lambdas capture this, so the subscriptions are held as members of the key.
    _wordSubmitSubscription =
        BoardManager::OnWordSubmit.Join([this](E_KeyCode p_KeyCode, E_LetterState p_LetterState) {
            WordSubmitHandle(p_KeyCode, p_LetterState);
        });
    _boardResetSubscription = BoardManager::OnBoardReset.Join([this] { BoardResetHandle(); });
}

void Key::KeyButton() {
    if (KeyboardManager* keyboard = KeyboardManager::Instance()) {
        keyboard->KeyPressed(keyCode);
    }
}

void Key::WordSubmitHandle(E_KeyCode p_KeyCode, E_LetterState p_LetterState) {
    if (p_KeyCode != keyCode) {
        return;
    }
    // A surplus copy of a letter is reported NotInWord after the same letter was found
    // elsewhere: the key keeps what the player has already learnt about the letter.
    if (static_cast<int>(p_LetterState) <= static_cast<int>(_cachedState)) {
        return;
    }
    // The test above relies on the numeric order of E_LetterState: once CorrectSpot is stored, a
    // later IncorrectSpot returns there. The state is stored before the tweens start, so
    // CachedState runs ahead of the visible colour for up to 0.4 s.
    _cachedState = p_LetterState;
    if (keyImage != nullptr) {
        engine::tween::ColorTo(*keyImage, ColorFor(p_LetterState), COLOR_TIME)
            .SetEase(engine::Ease::OutQuad)
            .SetId(ColorTweenId());
    }
    if (keyLabel != nullptr) {
        engine::tween::ColorTo(*keyLabel, LetterColorFor(p_LetterState), COLOR_TIME)
            .SetEase(engine::Ease::OutQuad)
            .SetId(ColorTweenId());
    }
}

void Key::RefreshColors() {
    // A tween still running would go on writing a colour of the old palette over the one set here.
    engine::Tweens::Kill(ColorTweenId());
    if (keyImage != nullptr) {
        keyImage->color = ColorFor(_cachedState);
    }
    if (keyLabel != nullptr) {
        keyLabel->color = LetterColorFor(_cachedState);
    }
}

void Key::BoardResetHandle() {
    _cachedState = E_LetterState::Base;
    if (keyImage != nullptr) {
        // At once: a colour still on its way from the last level must not land afterwards.
        engine::Tweens::Kill(ColorTweenId());
        keyImage->color = baseColor;
    }
    if (keyLabel != nullptr) {
        keyLabel->color = baseLetterColor;
    }
}

engine::Color Key::LetterColorFor(E_LetterState p_LetterState) const {
    switch (p_LetterState) {
    case E_LetterState::NotInWord:
        return notInWordLetterColor;
    case E_LetterState::IncorrectSpot:
        return incorrectSpotLetterColor;
    case E_LetterState::CorrectSpot:
        return correctSpotLetterColor;
    case E_LetterState::Base:
        break;
    }
    return baseLetterColor;
}

engine::Color Key::ColorFor(E_LetterState p_LetterState) const {
    switch (p_LetterState) {
    case E_LetterState::NotInWord:
        return notInWordColor;
    case E_LetterState::IncorrectSpot:
        return incorrectSpotColor;
    case E_LetterState::CorrectSpot:
        return correctSpotColor;
    case E_LetterState::Base:
        break;
    }
    return baseColor;
}

// The instance id keeps keys apart: killing one key's tweens leaves its neighbours' fades running.
std::string Key::ColorTweenId() const {
    return "KeyColor_" + std::to_string(gameObject().InstanceId());
}

} // namespace Tessory::Managers
