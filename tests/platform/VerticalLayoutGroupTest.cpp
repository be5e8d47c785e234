/*
 * Checks where a vertical layout puts its children, with a hidden child among them and a column
 * whose height comes from anchors. The column is sized first, the children are added, and Arrange
 * is called after each change of settings.
 */
#include <gtest/gtest.h>

#include "platform/scene/GameObject.h"
#include "platform/ui/VerticalLayoutGroup.h"
#include "support/EngineTest.h"

using namespace engine;

namespace {
class VerticalLayoutGroupTest : public fivefold_test::EngineTest {};
} // namespace

TEST_F(VerticalLayoutGroupTest, StacksActiveChildrenFromTheTopOfItsOwnRectangle) {
    // A 600-unit column inside a 1000-unit panel, far from the canvas's own height.
    GameObject& panel = GameObject::Create("Panel");
    panel.Rect().Place({0.5f, 0.5f}, {0, 0}, {800, 1000});
    GameObject& column = GameObject::Create("Column", &panel);
    column.Rect().anchorMin = {0, 0.2f};
    column.Rect().anchorMax = {1, 0.8f};
    column.Rect().sizeDelta = {0, 0};
    auto& layout = column.AddComponent<VerticalLayoutGroup>();
    for (const char* name : {"A", "Hidden", "B", "C"}) {
        GameObject::Create(name, &column).Rect().sizeDelta = {100, 100};
    }
    column.Child("Hidden")->SetActive(false);
    // The anchors span 0.8 - 0.2 = 0.6 of the panel's 1000 units, giving 600.
    EXPECT_EQ(column.Rect().UnscaledSize(), (Vec2{800, 600}));

    struct Case {
        bool distribute;
        float spacing;
        float a, b, c; // anchored Y of each pivot, from the column's top
    };
    // Packed: 100 units of height plus 10 of spacing put pivots 110 apart. Distributed: 600 - 300
    // leaves two gaps of 150, so pivots are 250 apart. Hidden takes no slot in either case.
    for (const Case c : {Case{false, 10, -50, -160, -270}, Case{true, 0, -50, -300, -550}}) {
        layout.distribute = c.distribute;
        layout.spacing = c.spacing;
        layout.Arrange();
        EXPECT_FLOAT_EQ(column.Child("A")->Rect().anchoredPosition.y, c.a);
        EXPECT_FLOAT_EQ(column.Child("B")->Rect().anchoredPosition.y, c.b);
        EXPECT_FLOAT_EQ(column.Child("C")->Rect().anchoredPosition.y, c.c);
    }
}
