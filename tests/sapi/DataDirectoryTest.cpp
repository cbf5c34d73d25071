/*
 * Checks how the engine finds its voice directory: the current user's registry value first, then
 * the machine's, then a default derived from the library's path. The fixture's tests write values
 * with Store and read them through FromRegistry and Find. The remaining tests give library paths
 * to Default directly.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/sapi/EngineDataDirectory.h"
#include "platform/registry/Registry.h"
#include "tests/platform/RegistryFixture.h"

namespace snv {
namespace {

using platform::registry::Key;
using platform::registry::Root;

class DataDirectoryTest : public RegistryFixture {
 protected:
  // Called again for the same root, this replaces the earlier value. A failed ASSERT leaves only
  // this helper, and the calling test runs on.
  static void Store(Root root, const std::string& value) {
    Key key;
    ASSERT_EQ(key.Create(root, EngineDataDirectory::KeyPath), platform::registry::kSuccess);
    ASSERT_EQ(key.SetString(EngineDataDirectory::ValueName, value), platform::registry::kSuccess);
  }
};

TEST_F(DataDirectoryTest, CurrentUserComesBeforeTheMachine) {
  struct Case {
    const char* user;     // nullptr: no value
    const char* machine;
    std::string found;
  };
  const Case cases[] = {
      {nullptr, nullptr, ""},
      {nullptr, "/opt/sonvel/voices", "/opt/sonvel/voices"},
      {"/home/anna/voices", nullptr, "/home/anna/voices"},
      {"/home/anna/voices", "/opt/sonvel/voices", "/home/anna/voices"},
      {"", "/opt/sonvel/voices", "/opt/sonvel/voices"},
  };
  for (const Case& c : cases) {
    platform::registry::DeleteTree(Root::CurrentUser, EngineDataDirectory::KeyPath);
    platform::registry::DeleteTree(Root::LocalMachine, EngineDataDirectory::KeyPath);
    if (c.user != nullptr) Store(Root::CurrentUser, c.user);
    if (c.machine != nullptr) Store(Root::LocalMachine, c.machine);
    EXPECT_EQ(EngineDataDirectory::FromRegistry(), c.found)
        << (c.user ? c.user : "-") << " / " << (c.machine ? c.machine : "-");
    // With no usable value in either root, Find falls back to voices beside the library; otherwise
    // it gives what FromRegistry gave.
    std::string found = c.found.empty() ? "/usr/lib/sonvel/voices" : c.found;
    EXPECT_EQ(EngineDataDirectory::Find("/usr/lib/sonvel/libSonvelSAPI.so"), found);
  }
}

TEST_F(DataDirectoryTest, ValuesBeyondTheBufferAreNotTakenHalf) {
  Store(Root::CurrentUser, std::string(300, 'v'));
  Store(Root::LocalMachine, "/opt/sonvel/voices");
  EXPECT_EQ(EngineDataDirectory::FromRegistry(), "/opt/sonvel/voices");
  // One slash and 254 letters make 255 characters, which come back whole, while the 300 above were
  // skipped in favour of the machine's value.
  Store(Root::CurrentUser, "/" + std::string(254, 'v'));
  EXPECT_EQ(EngineDataDirectory::FromRegistry(), "/" + std::string(254, 'v'));
}

TEST(EngineDataDirectory, DefaultIsTheBuildTreeOrBesideTheLibrary) {
  const std::string build = SONVEL_TEST_BUILD_TREE;
  const std::string voices = SONVEL_TEST_BUILD_VOICES_DIR;
  struct Case {
    std::string library;
    std::string directory;
  };
  // The last row shares the build tree's path as a mere string prefix, so it must not be taken for
  // a library inside that tree.
  const Case cases[] = {
      {"", voices},
      {build + "/engine/sapi/libSonvelSAPI.so", voices},
      {"/usr/lib/sonvel/libSonvelSAPI.so", "/usr/lib/sonvel/voices"},
      {build + "-other/libSonvelSAPI.so", build + "-other/voices"},
  };
  for (const Case& c : cases) EXPECT_EQ(EngineDataDirectory::Default(c.library), c.directory) << c.library;
}

TEST(EngineDataDirectory, AShippedBuildLooksBesideItsLibrary) {
  // mkdtemp writes the final name into this array, so it has to be writable and is copied only
  // afterwards.
  char pattern[] = "/tmp/sonvel-installed-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string installed = pattern;
  std::filesystem::create_directories(installed + "/with/voices");
  std::filesystem::create_directories(installed + "/without");
  struct Case {
    std::string library;
    std::string directory;
  };
  const Case cases[] = {
      {installed + "/with/SonvelSAPI.dll", installed + "/with/voices"},
      {installed + "/without/SonvelSAPI.dll", installed + "/without"},
      {"", ""},
  };
  // EXPECT lets the loop go on after a mismatch, so the temporary directory is still removed
  // below.
  for (const Case& c : cases) EXPECT_EQ(EngineDataDirectory::Default(c.library, "", ""), c.directory) << c.library;
  std::filesystem::remove_all(installed);
}

}  // namespace
}  // namespace snv
