/*
 * Sends pointer input into a small canvas scene and checks which object is hit, which handler
 * hears of it and whether a click follows. The fixture stacks a small front image on a larger back
 * image at the centre of the screen, and the tests then switch flags or add components. Raycast
 * answers which object lies under a point, PointerDown and PointerUp act on points, and Tap acts
 * on a given object. Probes append to one shared trace, so a single string comparison covers both
 * the receivers and their order.
 */
#include <gtest/gtest.h>

#include <string>

#include "UiSceneHelpers.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/PointerHandlers.h"
#include "support/EngineTest.h"

using namespace engine;
using namespace ui_test;

namespace {
// Shared by all probes. SetUp empties it for each test, and a test with several steps clears it
// between them.
std::string g_trace;

// Handles all three pointer events and records each as its name and the event, with a trailing
// space as separator. Expected strings therefore end in a space too.
class PointerProbe : public Component,
                     public IPointerDownHandler,
                     public IPointerUpHandler,
                     public IPointerClickHandler {
public:
    explicit PointerProbe(std::string p_name) : _name(std::move(p_name)) {}
    void OnPointerDown(const PointerEventData&) override { g_trace += _name + ".down "; }
    void OnPointerUp(const PointerEventData&) override { g_trace += _name + ".up "; }
    void OnPointerClick(const PointerEventData&) override { g_trace += _name + ".click "; }

private:
    std::string _name;
};

class EventSystemTest : public fivefold_test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        g_trace.clear();
        canvas = &MakeCanvas("Canvas");
        back = &MakeImage(*canvas, "Back", {0, 0}, {600, 600}, Color{}).gameObject();
        // Made after the back image under the same parent, which puts it on top where the two
        // overlap.
        front = &MakeImage(*canvas, "Front", {0, 0}, {200, 200}, Color{}).gameObject();
    }
    GameObject* Hit(Vec2 p_point = CENTRE) { return EventSystem::Raycast(p_point); }

    // The middle of a 1080 by 1920 screen. Around it the front image covers x from 440 to 640 and
    // the back image x from 240 to 840.
    static constexpr Vec2 CENTRE{540, 960};
    GameObject* canvas = nullptr;
    GameObject* back = nullptr;
    GameObject* front = nullptr;
};
} // namespace

TEST_F(EventSystemTest, TopMostActiveGraphicTakesThePointer) {
    EXPECT_EQ(Hit(), front);
    // x is 790 here, past the front edge at 640 but still inside the back edge at 840.
    EXPECT_EQ(Hit({540 + 250, 960}), back) << "outside the front box";
    // Outside both images. The canvas itself is not a hit.
    EXPECT_EQ(Hit({10, 10}), nullptr);

    front->SetActive(false);
    EXPECT_EQ(Hit(), back);
    front->SetActive(true);
    front->GetComponent<Image>()->raycastTarget = false;
    EXPECT_EQ(Hit(), back) << "not a raycast target";
    front->GetComponent<Image>()->raycastTarget = true;
    front->GetComponent<Image>()->color.a = 0;
    EXPECT_EQ(Hit(), front) << "a clear image still takes taps";

    GameObject& popup = MakeCanvas("Popup", 10);
    GameObject& blocker = MakeImage(popup, "Blocker", {0, 0}, {1080, 1920}, Color{}).gameObject();
    EXPECT_EQ(Hit(), &blocker) << "a higher canvas is on top";
    // Now below the first canvas, so the blocker loses although it covers the whole screen and was
    // created last.
    popup.GetComponent<Canvas>()->sortOrder = -1;
    EXPECT_EQ(Hit(), front);
}

TEST_F(EventSystemTest, DisabledCanvasesBlockersAndFadeGroupsLetThePointerThrough) {
    GameObject& popup = MakeCanvas("Popup", 10);
    GameObject& blocker = MakeImage(popup, "Blocker", {0, 0}, {1080, 1920}, Color{}).gameObject();
    // An assertion, because the checks below prove nothing unless the blocker caught the pointer
    // to begin with.
    ASSERT_EQ(Hit(), &blocker);

    // Each switch is turned off alone and then back on, so every result has a single cause.
    popup.GetComponent<Canvas>()->enabled = false;
    EXPECT_EQ(Hit(), front) << "disabled canvas";
    popup.GetComponent<Canvas>()->enabled = true;

    popup.GetComponent<GraphicRaycaster>()->enabled = false;
    EXPECT_EQ(Hit(), front) << "disabled input blocker";
    popup.GetComponent<GraphicRaycaster>()->enabled = true;

    // A screen fading out stops catching taps while it is still drawn.
    CanvasGroup& group = popup.AddComponent<CanvasGroup>();
    group.blocksRaycasts = false;
    EXPECT_EQ(Hit(), front) << "fade group not blocking";
    group.blocksRaycasts = true;
    EXPECT_EQ(Hit(), &blocker);
    group.enabled = false;
    // Set while the group is disabled: if the flag still counted, the pointer would fall through
    // to the front image.
    group.blocksRaycasts = false;
    EXPECT_EQ(Hit(), &blocker) << "a disabled fade group has no say";
}

TEST_F(EventSystemTest, EventsBubbleToTheNearestObjectWithAHandler) {
    // The button has a handler but the tap lands on its icon, which has none, so the events must
    // climb to the parent.
    GameObject& button = MakeBox(*canvas, "Button", {0, -500}, {300, 120});
    button.AddComponent<PointerProbe>("button");
    GameObject& icon = MakeImage(button, "Icon", {0, 0}, {100, 100}, Color{}).gameObject();
    EventSystem::Tap(icon);
    EXPECT_EQ(g_trace, "button.down button.up button.click ");

    g_trace.clear();
    // Now child and parent both have handlers, and the parent must stay silent.
    icon.AddComponent<PointerProbe>("icon");
    EventSystem::Tap(icon);
    EXPECT_EQ(g_trace, "icon.down icon.up icon.click ") << "the nearest handler only";
}

TEST_F(EventSystemTest, AClickNeedsDownAndUpOnTheSameObject) {
    front->AddComponent<PointerProbe>("front");
    back->AddComponent<PointerProbe>("back");
    const Vec2 onBack{540 + 250, 960};

    // Pressed on the front image, released at x 790, where only the back image lies. The back
    // probe must not hear the release.
    EventSystem::PointerDown(CENTRE);
    EventSystem::PointerUp(onBack);
    EXPECT_EQ(g_trace, "front.down front.up ") << "the up goes to the pressed object, without a click";

    g_trace.clear();
    EventSystem::PointerDown(onBack);
    EventSystem::PointerUp(onBack);
    EXPECT_EQ(g_trace, "back.down back.up back.click ");

    g_trace.clear();
    // The release before this one must have cleared the pressed object; otherwise the back image
    // would be told again.
    EventSystem::PointerUp(onBack);
    EXPECT_EQ(g_trace, "") << "an up without a down does nothing";
}

TEST_F(EventSystemTest, AnObjectDestroyedWhilePressedGetsNothingMore) {
    front->AddComponent<PointerProbe>("front");
    EventSystem::PointerDown(CENTRE);
    // Destroyed between press and release, while it is still the pressed object. Neither an up nor
    // a click may reach it.
    GameObject::Destroy(*front);
    EventSystem::PointerUp(CENTRE);
    EXPECT_EQ(g_trace, "front.down ");
}

TEST_F(EventSystemTest, ButtonsClickOnlyWhileInteractable) {
    Button& button = front->AddComponent<Button>();
    int clicks = 0;
    button.AddListener([&] { ++clicks; });
    Frames(1);
    EventSystem::Tap(*front);
    EXPECT_EQ(clicks, 1);

    button.SetInteractable(false);
    EventSystem::Tap(*front);
    EXPECT_EQ(clicks, 1);

    button.SetInteractable(true);
    // The group sits on the canvas, above the button, whose own flag is on again. The button
    // therefore has to take its ancestors into account.
    canvas->AddComponent<CanvasGroup>().interactable = false;
    EventSystem::Tap(*front);
    EXPECT_EQ(clicks, 1) << "a fade group that is not interactable";
}
