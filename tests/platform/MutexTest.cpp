/*
 * Checks a mutex that belongs to a thread: the owner may lock it repeatedly, and other threads can
 * neither take nor release it meanwhile. Second threads are joined before their results are read,
 * so plain bools suffice.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/sync/Mutex.h"

namespace platform {
namespace {

TEST(Mutex, OwnerMayLockAgainAndEachLockWantsAnUnlock) {
  Mutex mutex;
  ASSERT_TRUE(mutex.Lock());
  ASSERT_TRUE(mutex.Lock(0));
  EXPECT_TRUE(mutex.Unlock());
  // Starts with the wrong answer, so the check passes only if the thread really stored a refusal.
  bool otherGotIt = true;
  std::thread([&] { otherGotIt = mutex.Lock(0); }).join();
  EXPECT_FALSE(otherGotIt);  // still held once
  EXPECT_TRUE(mutex.Unlock());
  EXPECT_FALSE(mutex.Unlock());  // no longer owned
}

TEST(Mutex, OnlyTheOwnerUnlocks) {
  Mutex mutex;
  ASSERT_TRUE(mutex.Lock());
  bool otherUnlocked = true;
  std::thread([&] { otherUnlocked = mutex.Unlock(); }).join();
  EXPECT_FALSE(otherUnlocked);
  EXPECT_TRUE(mutex.Unlock());
}

TEST(Mutex, LockTimesOutWhileHeldAndSucceedsAfterRelease) {
  Mutex mutex;
  ASSERT_TRUE(mutex.Lock());
  bool timedOut = false;
  std::thread([&] { timedOut = !mutex.Lock(20); }).join();
  EXPECT_TRUE(timedOut);
  ASSERT_TRUE(mutex.Unlock());
  bool acquired = false;
  std::thread([&] {
    acquired = mutex.Lock(kInfinite);
    // Unlocking has to happen on this thread, since it is now the owner.
    if (acquired) mutex.Unlock();
  }).join();
  EXPECT_TRUE(acquired);
}

TEST(Mutex, SerialisesIncrements) {
  Mutex mutex;
  long counter = 0;  // deliberately not atomic: the mutex protects it
  constexpr int threads = 4;
  constexpr int rounds = 5000;
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t) {
    workers.emplace_back([&] {
      for (int i = 0; i < rounds; ++i) {
        // A failed lock skips its increment instead of touching the counter unprotected. The total
        // then falls short of 4 * 5000 = 20000 and the test fails.
        if (!mutex.Lock()) continue;
        ++counter;
        mutex.Unlock();
      }
    });
  }
  for (std::thread& w : workers) w.join();
  EXPECT_EQ(counter, threads * rounds);
}

}  // namespace
}  // namespace platform
