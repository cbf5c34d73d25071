/*
 * Runs four writers against the same registry file at once, first as threads and then as
 * processes, and checks that no update is lost. Both tests send their writers through WriteShare,
 * wait for all of them to end, and only then read everything back with ExpectEveryWrite.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/registry/Registry.h"
#include "tests/platform/RegistryFixture.h"

namespace platform::registry {
namespace {

using RegistryWriters = RegistryFixture;

constexpr int kWriters = 4;
constexpr int kValuesEach = 30;

// Each writer sets its own values in one shared key and creates a key of its
// own; a lost update would drop another writer's values.
bool WriteShare(int writer) {
  Key shared;
  if (shared.Create(Root::CurrentUser, "Shared") != kSuccess) return false;
  for (int i = 0; i < kValuesEach; ++i) {
    // Names and values both carry the writer's number, so a mix-up shows: writer 2 at i = 7 stores
    // 2007 under w2_7.
    std::string name = "w" + std::to_string(writer) + "_" + std::to_string(i);
    if (shared.SetDword(name, static_cast<uint32_t>(writer * 1000 + i)) != kSuccess) return false;
  }
  Key own;
  return own.Create(Root::CurrentUser, "Shared\\Writer" + std::to_string(writer)) == kSuccess;
}

void ExpectEveryWrite() {
  Key shared;
  ASSERT_EQ(shared.Open(Root::CurrentUser, "Shared"), kSuccess);
  for (int writer = 0; writer < kWriters; ++writer) {
    for (int i = 0; i < kValuesEach; ++i) {
      uint32_t value = 0;
      std::string name = "w" + std::to_string(writer) + "_" + std::to_string(i);
      ASSERT_EQ(shared.QueryDword(name, value), kSuccess) << name;
      EXPECT_EQ(value, static_cast<uint32_t>(writer * 1000 + i));
    }
  }
  std::string name;
  // Index 3 exists and index 4 does not, so there are exactly four subkeys.
  EXPECT_EQ(shared.EnumKeys(kWriters - 1, name), kSuccess);
  EXPECT_EQ(shared.EnumKeys(kWriters, name), kNoMoreItems);
}

TEST_F(RegistryWriters, ThreadsLoseNothing) {
  std::vector<std::thread> threads;
  // The elements are int because threads may write separate ints at once, while vector<bool> packs
  // its flags into shared bytes.
  std::vector<int> ok(kWriters, 0);
  for (int w = 0; w < kWriters; ++w) threads.emplace_back([&ok, w] { ok[static_cast<size_t>(w)] = WriteShare(w); });
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(ok, std::vector<int>(kWriters, 1));
  ExpectEveryWrite();
}

TEST_F(RegistryWriters, ProcessesLoseNothing) {
  std::vector<pid_t> children;
  for (int w = 0; w < kWriters; ++w) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child must leave here; otherwise it would carry on with the loop and reach TearDown,
    // which deletes the directory.
    if (child == 0) _exit(WriteShare(w) ? 0 : 1);
    children.push_back(child);
  }
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  ExpectEveryWrite();
}

}  // namespace
}  // namespace platform::registry
