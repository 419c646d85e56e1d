/*
 * Pins the behaviour of events and of waiting for several at once: an event stays set until it is
 * reset, equal non-empty names share one event, and a wait returns a position, a timeout or a
 * failure. Handles are owners, whereas WaitAny takes raw pointers, so each test keeps its handles
 * alive during the wait.
 */
#include "platform/serial/NamedEvents.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

TEST(EventTest, ManualResetStaysSetUntilReset) {
    platform::EventHandle event = platform::CreateNamedEvent("", false);
    ASSERT_TRUE(event);
    EXPECT_FALSE(event->IsSet());
    EXPECT_EQ(platform::WaitAny({event.get()}, 0), platform::kWaitTimeout);
    event->Set();
    // Sets are not counted: the single Reset below undoes both.
    event->Set();
    EXPECT_EQ(platform::WaitAny({event.get()}, 0), 0);
    // The wait before this one did not use up the signal.
    EXPECT_EQ(platform::WaitAny({event.get()}, 0), 0);
    event->Reset();
    EXPECT_FALSE(event->IsSet());
    EXPECT_EQ(platform::WaitAny({event.get()}, 0), platform::kWaitTimeout);
}

TEST(EventTest, SameNameIsTheSameEventWhileAHandleLives) {
    platform::EventHandle first = platform::CreateNamedEvent("velmora-test-event", true);
    // The initial state applies only to the call that creates it.
    platform::EventHandle second = platform::CreateNamedEvent("velmora-test-event", false);
    EXPECT_EQ(first.get(), second.get());
    EXPECT_TRUE(second->IsSet());
    // Both temporaries live until the end of the statement, so their addresses cannot match
    // through reuse.
    EXPECT_NE(platform::CreateNamedEvent("", true).get(),
              platform::CreateNamedEvent("", true).get());
    first.reset();
    second.reset();
    // With both handles gone the set event is gone too, so the name starts anew with the initial
    // state false.
    EXPECT_FALSE(platform::CreateNamedEvent("velmora-test-event", false)->IsSet());
}

TEST(EventTest, WaitAnyGivesTheLowestSignalledPosition) {
    platform::EventHandle a = platform::CreateNamedEvent("", false);
    platform::EventHandle b = platform::CreateNamedEvent("", true);
    EXPECT_EQ(platform::WaitAny({a.get(), b.get()}, platform::kInfinite), 1);
    a->Set();
    EXPECT_EQ(platform::WaitAny({a.get(), b.get()}, platform::kInfinite), 0);
}

TEST(EventTest, WaitAnyWakesWhenAnotherThreadSets) {
    platform::EventHandle a = platform::CreateNamedEvent("", false);
    platform::EventHandle b = platform::CreateNamedEvent("", false);
    // The result is 1 whether the set comes before or during the wait, because the event stays
    // set.
    std::thread setter([b] { b->Set(); });
    EXPECT_EQ(platform::WaitAny({a.get(), b.get()}, platform::kInfinite), 1);
    setter.join();
}

TEST(EventTest, WaitAnyFailsOnNoOrNullEvents) {
    platform::EventHandle a = platform::CreateNamedEvent("", true);
    EXPECT_EQ(platform::WaitAny({}, 0), platform::kWaitFailed);
    // One null fails the whole wait, although a is set.
    EXPECT_EQ(platform::WaitAny({a.get(), nullptr}, 0), platform::kWaitFailed);
}

} // namespace
