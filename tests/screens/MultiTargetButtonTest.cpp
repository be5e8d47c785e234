/*
 * Tests a button that tints several images and labels, scales while pressed, plays a sound and can
 * lock itself after a click. Make builds a fresh button into the fixture's fields, then the tests
 * send pointer events or call SetInteractable and step the frames to look at tint, scale, clicks,
 * sounds and running tasks. Frames last 1/60 s, so the 0.5 s lock takes 30 of them and the 0.1 s
 * fade takes six; many expectations rest on that count.
 */
#include "screens/MultiTargetButton.h"
#include "screens/MultiTargetButtonConfigs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "audio/AudioManagerBuilder.h"
#include "platform/audio/Audio.h"
#include "platform/audio/AudioRecordingBackend.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Tasks.h"
#include "platform/scene/Tween.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/GraphicRaycaster.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "support/EngineTest.h"

namespace {

using Effect = MultiTargetButtonConfigs::E_ButtonEffects;
using engine::Color;
using engine::GameObject;

// Compares channel by channel with a small tolerance, as faded tints are computed in floating
// point and may miss their end value by a rounding error.
bool Near(Color a, Color b) {
    return std::abs(a.r - b.r) < 1e-4f && std::abs(a.g - b.g) < 1e-4f && std::abs(a.b - b.b) < 1e-4f &&
           std::abs(a.a - b.a) < 1e-4f;
}

// One button on a canvas: its background image, a second tinted image and a label.
class MultiTargetButtonTest : public fivefold_test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The recorder is in place before the audio manager is built, so that the tap sounds
        // played later end up in it and Taps can count them.
        recorder = engine::Audio::UseRecording();
        Tessory::Managers::BuildAudioManager(GameObject::Create("Managers"));
        GameObject& canvas = GameObject::Create("Canvas");
        canvas.Rect().Stretch();
        canvas.AddComponent<engine::Canvas>();
        canvas.AddComponent<engine::GraphicRaycaster>();
        _canvas = &canvas;
    }
    // How often the button's tap sound has played.
    std::size_t Taps() const { return recorder->PlayFrames("Key").size(); }

    // Configs before the button, as the scene builders add them.
    MultiTargetButton& Make(Effect p_effect, float p_lock, bool p_withConfigs = true) {
        // Each call overwrites the fixture's pointers, so Tap, Down and Scale act on the newest
        // button. Without configs the configs pointer keeps its earlier value and must not be
        // used.
        object = &GameObject::Create("Button", _canvas);
        object->Rect().Place({0.5f, 0.5f}, {0, 0}, {400, 150});
        image = &object->AddComponent<engine::Image>();
        GameObject& iconObject = GameObject::Create("Icon", object);
        icon = &iconObject.AddComponent<engine::Image>();
        // The icon lies over the background but takes no pointer hits, so a press at the centre
        // reaches the button's own image.
        icon->raycastTarget = false;
        GameObject& labelObject = GameObject::Create("Label", object);
        label = &labelObject.AddComponent<engine::Text>();
        if (p_withConfigs) {
            configs = &object->AddComponent<MultiTargetButtonConfigs>();
            configs->pressEffect = p_effect;
            configs->tapSound = E_AudioClipType::Key;
            configs->disableTimeAfterClick = p_lock;
            configs->targetImageList = {image, icon};
            configs->targetTextList = {label};
        }
        button = &object->AddComponent<MultiTargetButton>();
        // The alpha of 0.6 is what the label checks look for, since a label takes on only the
        // dimming.
        button->colors.disabledColor = {0.5f, 0.5f, 0.5f, 0.6f};
        button->colors.pressedColor = {0.8f, 0.8f, 0.8f, 1};
        button->colors.fadeDuration = 0.1f;
        button->AddListener([this] { ++clicks; });
        // One frame lets the new components start before a test touches them.
        Frames(1);
        return *button;
    }

    // Down and Up send a screen position that has to find the button by raycast, while Tap names
    // its target object directly.
    void Down() { engine::EventSystem::PointerDown(Centre()); }
    void Up() { engine::EventSystem::PointerUp(Centre()); }
    void Tap() { engine::EventSystem::Tap(*object); }
    engine::Vec2 Centre() const { return object->Rect().CanvasRect().Center(); }
    engine::Vec3 Scale() const { return object->Rect().localScale; }

    GameObject* _canvas = nullptr;
    GameObject* object = nullptr;
    engine::Image* image = nullptr;
    engine::Image* icon = nullptr;
    engine::Text* label = nullptr;
    MultiTargetButtonConfigs* configs = nullptr;
    MultiTargetButton* button = nullptr;
    std::shared_ptr<engine::AudioRecordingBackend> recorder;
    int clicks = 0;
};

TEST_F(MultiTargetButtonTest, AClickSoundsThenLocksTheButtonForTheLockTime) {
    Make(Effect::Pressed, 0.5f);
    Tap();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(Taps(), 1u);
    EXPECT_TRUE(button->interactable()); // the lock starts one frame later
    Frames(1);
    EXPECT_FALSE(button->interactable());
    // Twelve frames are twice the length of the fade, so the tint has surely arrived.
    Frames(12);
    EXPECT_TRUE(Near(image->tint, button->colors.disabledColor));
    EXPECT_NEAR(label->tint.a, 0.6f, 1e-4f);

    Tap(); // within the lock: nothing
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(Taps(), 1u);

    // 12 + 17 = 29 frames of the lock have now passed, one short of the 30 that make 0.5 s, so the
    // button must still be off.
    Frames(17);
    EXPECT_FALSE(button->interactable());
    Frames(1); // 0.5 s after the lock began
    EXPECT_TRUE(button->interactable());
    Frames(12);
    EXPECT_TRUE(Near(image->tint, button->colors.normalColor));
    EXPECT_NEAR(label->tint.a, 1.0f, 1e-4f);
    Tap();
    EXPECT_EQ(clicks, 2);
}

TEST_F(MultiTargetButtonTest, WithoutALockTheButtonTakesTheNextTapAtOnce) {
    // A lock time of 0 means no lock at all, so the button stays interactable and both taps count
    // and sound.
    Make(Effect::None, 0);
    Tap();
    Frames(1);
    Tap();
    Frames(1);
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(Taps(), 2u);
    EXPECT_TRUE(button->interactable());
    EXPECT_FALSE(configs->IsLocked());
}

TEST_F(MultiTargetButtonTest, PressEffectsAndTheirReleaseBackToRest) {
    const struct {
        Effect effect;
        engine::Vec3 pressed;
    } cases[] = {
        {Effect::None, {1, 1, 1}},
        {Effect::Pressed, {0.94f, 0.94f, 0.94f}},
        {Effect::Bounce, {1.2f, 1.2f, 1.2f}},
        {Effect::ShrinkHorizontal, {1.05f, 0.95f, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.effect));
        Make(c.effect, 0);
        Down();
        // Three frames are 0.05 s, just past the 0.04 s of the press animation, so the scale can
        // be compared with its end value.
        Frames(3); // 0.04 s
        EXPECT_NEAR(Scale().x, c.pressed.x, 1e-5f);
        EXPECT_NEAR(Scale().y, c.pressed.y, 1e-5f);
        EXPECT_NEAR(Scale().z, c.pressed.z, 1e-5f);
        Up();
        Frames(3);
        EXPECT_EQ(Scale(), (engine::Vec3{1, 1, 1}));
        // The old button goes before the next one is built at the same centre, where the two would
        // otherwise overlap under the pointer.
        GameObject::Destroy(*object);
        Frames(1);
    }
}

TEST_F(MultiTargetButtonTest, AQuickTapAlwaysEndsAtRestScaleUnderItsOwnTweenId) {
    Make(Effect::Bounce, 0);
    // The instance id in the tween id keeps buttons apart: killing one button's tween by id leaves
    // those of others running.
    const std::string id = "ButtonTap_" + std::to_string(object->InstanceId());
    Down();
    EXPECT_EQ(engine::Tweens::CountById(id), 1u);
    Frames(1);
    Up(); // kills the press tween halfway
    // Still one tween, not two: the release has replaced the press, so they can't both pull at the
    // scale.
    EXPECT_EQ(engine::Tweens::CountById(id), 1u);
    Frames(4);
    EXPECT_EQ(Scale(), (engine::Vec3{1, 1, 1}));
    EXPECT_EQ(engine::Tweens::CountById(id), 0u);
}

TEST_F(MultiTargetButtonTest, ADisabledButtonNeitherAnimatesNorSoundsNorLocksButStillReturnsToRest) {
    Make(Effect::Pressed, 0.5f);
    button->SetInteractable(false);
    Down();
    Frames(3);
    EXPECT_EQ(Scale(), (engine::Vec3{1, 1, 1}));
    Up();
    Tap();
    EXPECT_EQ(Taps(), 0u);
    EXPECT_EQ(clicks, 0);
    // A tap on a disabled button must not switch it on when a lock would have ended.
    EXPECT_FALSE(configs->IsLocked());
    // One second is twice the lock time, so a lock wrongly begun by the tap would have ended by
    // now and enabled the button.
    Seconds(1);
    EXPECT_FALSE(button->interactable());

    // Pressed while enabled, disabled meanwhile, released: back to rest all the same.
    button->SetInteractable(true);
    // The press shrinks the button first, so the release has a scale to undo although the button
    // is disabled by then.
    Down();
    Frames(3);
    button->SetInteractable(false);
    Up();
    Frames(3);
    EXPECT_EQ(Scale(), (engine::Vec3{1, 1, 1}));
}

TEST_F(MultiTargetButtonTest, InteractableFromCodeTintsEveryImageAndDimsEveryLabel) {
    Make(Effect::None, 0);
    image->color = {0.2f, 0.4f, 0.6f, 1};
    button->SetInteractable(false);
    // Six frames are exactly the 0.1 s fade, so the tint must be complete on the last of them.
    Frames(6);
    for (engine::Image* target : {image, icon}) {
        EXPECT_TRUE(Near(target->tint, button->colors.disabledColor));
    }
    EXPECT_NEAR(label->tint.a, 0.6f, 1e-4f);
    // The tint goes over the image's own colour, which is left alone.
    EXPECT_TRUE(Near(image->color, {0.2f, 0.4f, 0.6f, 1}));

    button->SetInteractable(true);
    Frames(6);
    EXPECT_TRUE(Near(icon->tint, button->colors.normalColor));
    EXPECT_NEAR(label->tint.a, 1.0f, 1e-4f);

    // With Effect::None the press leaves the scale alone, yet the pressed tint still reaches every
    // target image, the icon included.
    Down();
    Frames(6);
    EXPECT_TRUE(Near(icon->tint, button->colors.pressedColor));
    Up();
}

TEST_F(MultiTargetButtonTest, ABuiltDisabledButtonLooksDisabledFromTheStart) {
    object = &GameObject::Create("Button", _canvas);
    image = &object->AddComponent<engine::Image>();
    auto& c = object->AddComponent<MultiTargetButtonConfigs>();
    c.targetImageList = {image};
    auto& b = object->AddComponent<MultiTargetButton>();
    // Make is not used because it runs a frame first. Here the button is disabled before its first
    // frame, and one frame later the full disabled colour must show, with no fade in between.
    b.SetInteractable(false);
    Frames(1);
    EXPECT_TRUE(Near(image->tint, b.colors.disabledColor));
}

TEST_F(MultiTargetButtonTest, TransitionNoneOrNoConfigsTintNothing) {
    Make(Effect::None, 0);
    button->transition = engine::Button::Transition::None;
    button->SetInteractable(false);
    // Long enough for a whole fade, so an unchanged tint shows that none was started.
    Frames(12);
    EXPECT_TRUE(Near(image->tint, {1, 1, 1, 1}));
    EXPECT_NEAR(label->tint.a, 1.0f, 1e-4f);
    GameObject::Destroy(*object);
    Frames(1);

    Make(Effect::None, 0, false);
    button->targetGraphic = image; // not even the platform's own target
    button->SetInteractable(false);
    Frames(12);
    EXPECT_TRUE(Near(image->tint, {1, 1, 1, 1}));
    button->SetInteractable(true);
    Tap();
    EXPECT_EQ(clicks, 1);
}

TEST_F(MultiTargetButtonTest, TheLockEndsByEnablingWhateverCodeSetMeanwhile) {
    Make(Effect::None, 0.5f);
    Tap();
    Frames(10);
    // The lock has about 20 frames left here. Its end enables the button without regard to this
    // call, so code that wants a button to stay disabled must set it again after the lock.
    button->SetInteractable(false);
    Seconds(0.5);
    EXPECT_TRUE(button->interactable());
    // A second click during a running lock does not start another one.
    Tap();
    Frames(1);
    configs->DisableButtonAfterClick();
    configs->DisableButtonAfterClick();
    // The tap's lock is already running, so both direct calls leave it as the single task.
    EXPECT_EQ(engine::Tasks::RunningCount(), 1u);
}

TEST_F(MultiTargetButtonTest, ALockOutlastsAHiddenScreenButNotItsComponent) {
    Make(Effect::None, 0.5f);
    Tap();
    Frames(2);
    object->SetActive(false); // the screen closed during the lock
    // The lock's time runs on while the object is inactive, so it is over before the screen shows
    // again.
    Seconds(0.6);
    object->SetActive(true);
    EXPECT_TRUE(button->interactable());

    Tap();
    Frames(2);
    ASSERT_EQ(engine::Tasks::RunningCount(), 1u);
    GameObject::Destroy(*object);
    Frames(1);
    EXPECT_EQ(engine::Tasks::RunningCount(), 0u);
    // Runs past the moment at which the lock would have ended, when a leftover task would touch
    // the destroyed button.
    Seconds(1);
}

} // namespace
