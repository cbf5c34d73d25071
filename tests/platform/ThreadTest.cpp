/*
 * Checks the thread wrapper's start, join and priority behaviour, and the tick clock. Events and
 * atomics fix the order between the test and its thread where the outcome depends on it.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <atomic>

#include "platform/sync/Clock.h"
#include "platform/sync/Event.h"
#include "platform/sync/Thread.h"

namespace platform {
namespace {

TEST(Thread, RunsTheFunctionAndJoins) {
  Thread thread;
  std::atomic<int> value{0};
  ASSERT_TRUE(thread.Start([&] { value = 42; }));
  thread.Join();
  EXPECT_EQ(value, 42);
  EXPECT_FALSE(thread.Running());
  thread.Join();  // joining twice is harmless
}

TEST(Thread, RefusesASecondStartWhileRunningAndAnEmptyFunction) {
  Thread thread;
  EXPECT_FALSE(thread.Start({}));
  // The event keeps the thread alive until Set, so Running and the refused second Start do not
  // depend on timing.
  Event release(Event::Kind::ManualReset);
  ASSERT_TRUE(thread.Start([&] { release.Wait(); }));
  EXPECT_TRUE(thread.Running());
  EXPECT_FALSE(thread.Start([] {}));
  release.Set();
  thread.Join();
  // After a join the object starts again.
  std::atomic<bool> ran{false};
  ASSERT_TRUE(thread.Start([&] { ran = true; }));
  thread.Join();
  EXPECT_TRUE(ran);
}

TEST(Thread, DestructorJoinsARunningThread) {
  std::atomic<bool> finished{false};
  {
    Thread thread;
    ASSERT_TRUE(thread.Start([&] {
      // The sleep makes it likely that the destructor starts while the function is still working.
      SleepMs(20);
      finished = true;
    }));
  }
  EXPECT_TRUE(finished);
}

TEST(Thread, RaisePriorityReportsWhatHappened) {
  Thread idle;
  EXPECT_FALSE(idle.RaisePriority());  // nothing runs

  Thread thread;
  Event raised(Event::Kind::ManualReset);
  std::atomic<int> niceInside{0};
  ASSERT_TRUE(thread.Start([&] {
    // Without this wait the thread could read its nice value before the test had tried to change
    // it.
    raised.Wait();
    niceInside = getpriority(PRIO_PROCESS, 0);  // this thread's own value
  }));
  int processNice = getpriority(PRIO_PROCESS, 0);
  bool ok = thread.RaisePriority();
  raised.Set();
  thread.Join();
  // Raising priority usually needs a privilege, so either answer passes, provided the nice value
  // agrees; lower means higher priority.
  if (ok) {
    EXPECT_LT(niceInside, processNice);
  } else {
    EXPECT_EQ(niceInside, processNice);
  }
}

TEST(Clock, TickCountAdvancesAcrossASleep) {
  uint32_t before = TickCount();
  SleepMs(30);
  uint32_t elapsed = TickCount() - before;  // unsigned difference survives the wrap
  // The lower bound leaves 5 ms of slack for the clock's granularity.
  EXPECT_GE(elapsed, 25u);
  EXPECT_LT(elapsed, 10000u);
}

}  // namespace
}  // namespace platform
