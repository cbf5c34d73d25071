/*
 * Checks the two kinds of event: auto-reset, where a successful wait clears the state, and
 * manual-reset, which stays set until Reset. The first tests use short waits on one thread, the
 * later ones let other threads wait while the main thread calls Set.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/sync/Event.h"

namespace platform {
namespace {

TEST(Event, InitialStateAndTimeout) {
  struct Case {
    Event::Kind kind;
    bool initiallySet;
    bool firstWait;
    bool secondWait;
  };
  const Case cases[] = {
      {Event::Kind::AutoReset, false, false, false},
      {Event::Kind::AutoReset, true, true, false},  // the first wait consumes it
      {Event::Kind::ManualReset, false, false, false},
      {Event::Kind::ManualReset, true, true, true},  // stays set
  };
  for (const Case& c : cases) {
    Event event(c.kind, c.initiallySet);
    // A wait of 0 only polls the state; the second wait allows 1 ms and so also covers the timed
    // path.
    EXPECT_EQ(event.Wait(0), c.firstWait);
    EXPECT_EQ(event.Wait(1), c.secondWait);
  }
}

TEST(Event, ResetClearsBothKinds) {
  for (Event::Kind kind : {Event::Kind::AutoReset, Event::Kind::ManualReset}) {
    Event event(kind, true);
    event.Reset();
    EXPECT_FALSE(event.Wait(0));
    event.Set();
    EXPECT_TRUE(event.Wait(0));
  }
}

TEST(Event, SetWakesAWaiterOnAnotherThread) {
  Event event(Event::Kind::AutoReset);
  std::atomic<bool> woke{false};
  std::thread waiter([&] { woke = event.Wait(kInfinite); });
  // Set may run before the thread reaches Wait. The event then stays set until the waiter takes
  // it, so no delay is needed, and the final poll finds it consumed.
  event.Set();
  waiter.join();
  EXPECT_TRUE(woke);
  EXPECT_FALSE(event.Wait(0));
}

// An auto-reset event lets exactly one waiter through per Set; a manual-reset
// one lets all of them through.
TEST(Event, WaitersReleasedPerSet) {
  struct Case {
    Event::Kind kind;
    int expectedThrough;
  };
  constexpr int waiters = 4;
  for (const Case& c : {Case{Event::Kind::AutoReset, 1}, Case{Event::Kind::ManualReset, waiters}}) {
    Event event(c.kind);
    Event ready(Event::Kind::ManualReset);
    std::atomic<int> arrived{0};
    std::atomic<int> through{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < waiters; ++i) {
      threads.emplace_back([&] {
        ++arrived;
        // The limit lets the three auto-reset waiters that get nothing give up; with an infinite
        // wait the joins below would never return.
        if (event.Wait(300)) ++through;
      });
    }
    while (arrived < waiters) std::this_thread::yield();
    // arrived shows that the threads have started, not that they are waiting yet. A late one still
    // finds the state Set left behind.
    event.Set();
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(through, c.expectedThrough);
  }
}

}  // namespace
}  // namespace platform
