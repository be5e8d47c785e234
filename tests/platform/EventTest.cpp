/*
 * Checks that a callback stays joined to an event for as long as its Subscription lives or until
 * Leave is called, whichever ends first, including changes in the middle of a raise.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/scene/Event.h"

using engine::Event;
using engine::Subscription;

TEST(EventTest, CallbacksRunInJoinOrderAndLeaveWithTheirSubscription) {
    Event<int> event;
    std::string log;
    Subscription a = event.Join([&](int v) { log += "a" + std::to_string(v); });
    {
        // Lives only in this block. Its destruction takes the callback out, so raising 2 reaches
        // only the first one.
        Subscription b = event.Join([&](int v) { log += "b" + std::to_string(v); });
        event.Raise(1);
    }
    event.Raise(2);
    EXPECT_EQ(log, "a1b1a2");
    a.Leave();
    event.Raise(3);
    EXPECT_EQ(log, "a1b1a2");
    EXPECT_EQ(event.Count(), 0u);
}

TEST(EventTest, JoiningOrLeavingDuringARaiseTakesEffectNextTime) {
    Event<> event;
    std::string log;
    std::optional<Subscription> late;
    Subscription second;
    // Removes one callback and adds another while the event is being raised. The first raise still
    // gives "12"; the second gives "1L". The check on late keeps it from joining again.
    Subscription first = event.Join([&] {
        log += "1";
        second.Leave();
        if (!late) {
            late = event.Join([&] { log += "L"; });
        }
    });
    second = event.Join([&] { log += "2"; });
    event.Raise();
    EXPECT_EQ(log, "12");
    event.Raise();
    EXPECT_EQ(log, "121L");
}

TEST(EventTest, SubscriptionOutlivingItsEventIsHarmless) {
    Subscription s;
    {
        Event<> event;
        // The subscription is moved out and the event dies at the end of the block, so Leave must
        // cope with an event that is gone.
        s = event.Join([] {});
    }
    s.Leave();
    EXPECT_FALSE(s.IsJoined());
}
