/*
 * Animates one letter box by switching and scaling stacked layers. Typing and erasing work on the
 * neutral layer, SetLetterState closes that layer and opens a result layer, and both directions go
 * through FlipLayer. No state is stored: which groups are active is the state, and ShownState
 * reads it back. A result layer stays active under a neutral layer that was turned back, until
 * ResetData switches it off.
 */
#include "screens/LetterBox.h"

#include "platform/scene/GameObject.h"
#include "platform/scene/Tween.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiTweens.h"

namespace Tessory::Managers {

using engine::Ease;
using engine::Vec3;

void LetterBox::ResetData() {
    // SetLetterState leaves the neutral layer at zero height, so without this reset it would be
    // active again but invisible.
    for (engine::RectTransform* rect : {blackGroupRectTransform, grayGroupRectTransform,
                                        yellowGroupRectTransform, greenGroupRectTransform}) {
        rect->localScale = {1, 1, 1};
    }
    hintCanvasGroup->alpha = 0;
    blackGroup->SetActive(true);
    blackLetterObject->SetActive(false);
    greenGroup->SetActive(false);
    greenLetterObject->SetActive(false);
    grayGroup->SetActive(false);
    yellowGroup->SetActive(false);
}

void LetterBox::SetLetter(const std::string& p_Letter) {
    // All four labels get the letter now, so whichever result layer opens later already carries
    // it.
    blackLetterLabel->text = p_Letter;
    grayLetterLabel->text = p_Letter;
    yellowLetterLabel->text = p_Letter;
    greenLetterLabel->text = p_Letter;

    // The start pose is set even after an erase, which leaves the letter at scale 0. From here
    // DropLetter moves it down 50 units, from 54 to 4.
    blackLetterRectTransform->anchoredPosition = {0, TYPED_START_Y};
    blackLetterRectTransform->localScale = {0.5f, 0.5f, 0.5f};
    blackLetterObject->SetActive(true);

    if (blackGroup->ActiveSelf()) {
        DropLetter();
        return;
    }
    // The box had flipped to a result: turn the neutral layer back first.
    FlipLayer(*blackGroup, *blackGroupRectTransform, [this] { DropLetter(); });
}

void LetterBox::EraseLetter() {
    if (blackGroup->ActiveSelf()) {
        engine::tween::Scale(*blackLetterRectTransform, 0.0f, 0.2f).SetEase(Ease::InBack);
        return;
    }
    // The letter is hidden before the flip so that the neutral layer comes back empty; the result
    // layer beneath is not switched off.
    blackLetterObject->SetActive(false);
    FlipLayer(*blackGroup, *blackGroupRectTransform);
}

void LetterBox::SetLetterState(E_LetterState p_State) {
    engine::GameObject* black = blackGroup;
    // Closing takes FLIP_TIME and the result layer waits FLIP_DELAY, both 0.2 s: the neutral layer
    // shrinks from 0 to 0.2 s and the result opens from 0.2 to 0.4 s. Changing one constant alone
    // makes the halves overlap or leaves a gap.
    engine::tween::ScaleY(*blackGroupRectTransform, 0.0f, FLIP_TIME)
        .SetEase(Ease::InQuad)
        .OnComplete([black] { black->SetActive(false); });

    switch (p_State) {
    case E_LetterState::CorrectSpot:
        greenLetterObject->SetActive(true);
        // Green is still active here if the box was found earlier and then typed over; it is
        // already open under the neutral layer, so it gets a punch instead of a second flip.
        if (greenGroup->ActiveSelf()) {
            engine::tween::PunchScale(*greenGroupRectTransform, Vec3{0.25f, 0.25f, 0.25f}, 0.4f, 1, 0)
                .SetDelay(FLIP_DELAY);
        } else {
            FlipLayer(*greenGroup, *greenGroupRectTransform);
        }
        break;
    case E_LetterState::IncorrectSpot:
        FlipLayer(*yellowGroup, *yellowGroupRectTransform);
        break;
    case E_LetterState::NotInWord:
        FlipLayer(*grayGroup, *grayGroupRectTransform);
        break;
    case E_LetterState::Base:
        break;
    }
}

void LetterBox::SetAsHint(const std::string& p_Letter) {
    hintLetterLabel->text = p_Letter;
    // Both fades are queued at once and kept apart by their delays: in from 0.2 to 0.6 s, full
    // until 0.8 s, out by 1.2 s.
    engine::tween::Fade(*hintCanvasGroup, 1.0f, 0.4f).SetEase(Ease::OutQuad).SetDelay(0.2f);
    engine::tween::Fade(*hintCanvasGroup, 0.0f, 0.4f).SetEase(Ease::OutQuad).SetDelay(0.8f);
}

E_LetterState LetterBox::ShownState() const {
    // The neutral layer lies on top of the result layers.
    if (blackGroup->ActiveSelf()) {
        return E_LetterState::Base;
    }
    if (greenGroup->ActiveSelf()) {
        return E_LetterState::CorrectSpot;
    }
    if (yellowGroup->ActiveSelf()) {
        return E_LetterState::IncorrectSpot;
    }
    if (grayGroup->ActiveSelf()) {
        return E_LetterState::NotInWord;
    }
    return E_LetterState::Base;
}

void LetterBox::FlipLayer(engine::GameObject& p_layer, engine::RectTransform& p_rect,
                          std::function<void()> p_onStart) {
    // The height drops to zero at once, before the delay, so a layer that is already active
    // vanishes until its opening starts.
    p_rect.localScale = {1, 0, 1};
    engine::GameObject* layer = &p_layer;
    engine::tween::ScaleY(p_rect, 1.0f, FLIP_TIME)
        .SetEase(Ease::OutQuad)
        .SetDelay(FLIP_DELAY)
        .OnStart([layer, onStart = std::move(p_onStart)] {
            layer->SetActive(true);
            if (onStart) {
                onStart();
            }
        });
}

void LetterBox::DropLetter() {
    engine::tween::Scale(*blackLetterRectTransform, 1.0f, 0.1f).SetEase(Ease::OutQuad);
    engine::tween::AnchorPosY(*blackLetterRectTransform, TYPED_REST_Y, 0.2f).SetEase(Ease::OutQuad);
}

} // namespace Tessory::Managers
