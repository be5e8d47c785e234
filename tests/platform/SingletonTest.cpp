/*
 * Checks that a Singleton's Instance() follows the latest claim and becomes null when the claiming
 * object goes. Components claim in Awake and release in OnDestroy, driven by the engine's frames;
 * a plain object relies on its destructor instead.
 */
#include <gtest/gtest.h>

#include "platform/scene/GameObject.h"
#include "platform/scene/Singleton.h"
#include "support/EngineTest.h"

using namespace engine;

namespace {

class Manager : public Component, public Singleton<Manager> {
    void Awake() override { ClaimInstance(this); }
    void OnDestroy() override { ReleaseInstance(); }
};

// Not a component: it never gets OnDestroy, only its destructor.
struct Bare : Singleton<Bare> {
    void Claim() { ClaimInstance(this); }
};

class SingletonTest : public fivefold_test::EngineTest {};

TEST_F(SingletonTest, InstanceIsTheAwakeObjectAndNullOnceItIsDestroyed) {
    GameObject& object = GameObject::Create("Manager");
    Manager& manager = object.AddComponent<Manager>();
    Frames(1);
    EXPECT_EQ(Manager::Instance(), &manager);
    GameObject::Destroy(object);
    Frames(1);
    EXPECT_EQ(Manager::Instance(), nullptr);
}

TEST_F(SingletonTest, TheNewestClaimStaysWhenAnOlderCopyIsDestroyed) {
    GameObject& first = GameObject::Create("First");
    first.AddComponent<Manager>();
    Frames(1);
    GameObject& second = GameObject::Create("Second");
    Manager& newer = second.AddComponent<Manager>();
    Frames(1);
    ASSERT_EQ(Manager::Instance(), &newer);
    // Destroying the older object runs its OnDestroy and so ReleaseInstance, which must clear the
    // pointer only if it still refers to the caller.
    GameObject::Destroy(first);
    Frames(1);
    EXPECT_EQ(Manager::Instance(), &newer) << "an older copy going must not clear the live one";
    GameObject::Destroy(second);
    Frames(1);
    EXPECT_EQ(Manager::Instance(), nullptr);
}

TEST_F(SingletonTest, TheDestructorClearsAPointerThatOnDestroyNeverGaveUp) {
    {
        // The inner scope ends the object's life before the last check, so a pointer left behind
        // would dangle.
        Bare bare;
        bare.Claim();
        EXPECT_EQ(Bare::Instance(), &bare);
    }
    EXPECT_EQ(Bare::Instance(), nullptr);
}

} // namespace
