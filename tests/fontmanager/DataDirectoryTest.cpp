/*
 * Checks which directory FontDataDirectory takes from the registry when the current user's root,
 * the local machine's or both hold the engine's key. Each case stores its two roots and compares
 * the result; a path that is found ends in a separator. The user's key decides as soon as it
 * exists: without a value, or with an empty one, the result is empty and the machine's directory
 * is not used.
 */
#include <gtest/gtest.h>

#include "fontmanager/core/DataDirectory.h"
#include "tests/fontmanager/FontManagerFixture.h"

namespace fontmanager {
namespace {

// What the two roots hold: no key ("-"), the key without EnginePath ("key"),
// or EnginePath with that text; and the directory found.
struct DirectoryCase {
  std::string name;
  std::string user;
  std::string machine;
  std::string found;
};

void PrintTo(const DirectoryCase& c, std::ostream* os) { *os << c.name; }

std::vector<DirectoryCase> DirectoryCases() {
  return {
      {"UserOnly", "/home/jo/Stimmen", "-", "/home/jo/Stimmen/"},
      {"MachineOnly", "-", "/usr/share/sonvel", "/usr/share/sonvel/"},
      {"UserBeforeMachine", "/home/jo/Stimmen", "/usr/share/sonvel", "/home/jo/Stimmen/"},
      {"UserKeyWithoutValueHidesMachine", "key", "/usr/share/sonvel", ""},
      {"Neither", "-", "-", ""},
      {"SeparatorKept", "/home/jo/Stimmen/", "-", "/home/jo/Stimmen/"},
      {"EmptyValueIsNone", "", "/usr/share/sonvel", ""},
  };
}

class DirectoryTest : public FontManagerFixture, public ::testing::WithParamInterface<DirectoryCase> {
 protected:
  // An empty text differs from "-", so it creates the key and an empty value. A failed ASSERT_EQ
  // leaves only this helper, not the test that called it.
  static void Store(reg::Root root, const std::string& what) {
    if (what == "-") return;
    reg::Key key;
    ASSERT_EQ(key.Create(root, snv::EngineDataDirectory::KeyPath), reg::kSuccess);
    if (what != "key") SetEnginePath(root, what);
  }
};

TEST_P(DirectoryTest, FindsEnginePath) {
  Store(reg::Root::CurrentUser, GetParam().user);
  Store(reg::Root::LocalMachine, GetParam().machine);
  EXPECT_EQ(FontDataDirectory(), GetParam().found);
}

INSTANTIATE_TEST_SUITE_P(DataDirectory, DirectoryTest, ::testing::ValuesIn(DirectoryCases()), CaseName<DirectoryCase>);

using DataDirectoryTypeTest = FontManagerFixture;

TEST_F(DataDirectoryTypeTest, EnginePathMustBeAString) {
  reg::Key key;
  ASSERT_EQ(key.Create(reg::Root::CurrentUser, snv::EngineDataDirectory::KeyPath), reg::kSuccess);
  // A number under the right name counts as no directory.
  ASSERT_EQ(key.SetDword(snv::EngineDataDirectory::ValueName, 7), reg::kSuccess);
  EXPECT_EQ(FontDataDirectory(), "");
}

}  // namespace
}  // namespace fontmanager
