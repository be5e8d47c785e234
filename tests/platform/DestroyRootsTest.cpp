/*
 * Lets one root object destroy another from its OnDestroy while Engine::Reset tears everything
 * down, and checks that both callbacks ran and that the second object can no longer be found.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/loop/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/SceneManager.h"
#include "support/EngineTest.h"

using namespace engine;

namespace {
// Destroys another root object when it is destroyed, as an ad manager removes an ad's view.
class TakesOtherRootAlong : public Component {
public:
    GameObject* other = nullptr;
    int* destroyed = nullptr;

private:
    void OnDestroy() override {
        ++*destroyed;
        if (other != nullptr) {
            GameObject::Destroy(*other);
        }
    }
};

class DestroyRootsTest : public fivefold_test::EngineTest {};
} // namespace

TEST_F(DestroyRootsTest, OnDestroyMayDestroyAnotherRootDuringReset) {
    int destroyed = 0;
    auto& first = GameObject::Create("First").AddComponent<TakesOtherRootAlong>();
    auto& second = GameObject::Create("Second").AddComponent<TakesOtherRootAlong>();
    GameObject::DontDestroyOnLoad(second.gameObject());
    // Only the first component gets a target. The second keeps its null pointer and merely counts,
    // so the chain ends there.
    first.other = &second.gameObject();
    first.destroyed = &destroyed;
    second.destroyed = &destroyed;
    Frames(1);
    Engine::Reset();
    // One call for each object; 3 would mean that the second was destroyed through the first and
    // then again by the reset.
    EXPECT_EQ(destroyed, 2);
    EXPECT_EQ(GameObject::FindActive("Second"), nullptr);
}
