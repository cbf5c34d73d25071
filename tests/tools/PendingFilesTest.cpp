/*
 * Registers a folder, the file inside it and two loose files with PendingFiles, forgets one of
 * them and checks that RemoveAllNow deletes the others.
 */
#include "tools/common/PendingFiles.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace tools {
namespace {

namespace fs = std::filesystem;

// What a stop removes: the files and folders still remembered, files first,
// and nothing that was forgotten (finished).
TEST(PendingFiles, AStopRemovesWhatIsStillPending) {
  char pattern[] = "/tmp/sonvel-pending-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  std::string directory = pattern;
  fs::create_directory(directory + "/run");
  std::ofstream(directory + "/run/registry") << "x";
  std::ofstream(directory + "/partial") << "x";
  std::ofstream(directory + "/finished") << "x";
  // Remembered before the file inside it, so removal in plain order of remembering would meet a
  // folder that is not empty yet.
  int folder = PendingFiles::Remember(directory + "/run", true);
  int registry = PendingFiles::Remember(directory + "/run/registry");
  int partial = PendingFiles::Remember(directory + "/partial");
  int finished = PendingFiles::Remember(directory + "/finished");
  ASSERT_GE(folder, 0);
  PendingFiles::Forget(finished);
  PendingFiles::RemoveAllNow();
  EXPECT_FALSE(fs::exists(directory + "/run"));
  EXPECT_FALSE(fs::exists(directory + "/partial"));
  EXPECT_TRUE(fs::exists(directory + "/finished"));
  // PendingFiles is called without an object, so what it remembers outlives this test; the slots
  // are given back although their files are gone.
  for (int slot : {folder, registry, partial}) PendingFiles::Forget(slot);
  fs::remove_all(directory);
}

}  // namespace
}  // namespace tools
