/*
 * Drives the registry through Key handles and free functions, and checks the result codes, what
 * other handles see, and the text of the .reg files. The roots used here have a file each in the
 * fixture's directory, so a test can plant a file before it opens a key or read one back after a
 * change. Setup steps use ASSERT, because the checks after them mean nothing once a step has
 * failed.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/registry/Registry.h"
#include "tests/platform/RegistryFixture.h"

namespace platform::registry {
namespace {

using Registry = RegistryFixture;

// Four levels deep, with a space in the last name, so a single Create has several parents to make.
constexpr const char* kEngineKey = "SOFTWARE\\Tervane\\Sonvel\\SAPI 5";

TEST_F(Registry, CreateMakesEveryMissingLevelAndOpenFindsThem) {
  Key key;
  // A failed Open leaves the handle closed, and the same object can still be used for Create.
  EXPECT_EQ(key.Open(Root::LocalMachine, kEngineKey), kFileNotFound);
  EXPECT_FALSE(key.IsOpen());
  ASSERT_EQ(key.Create(Root::LocalMachine, kEngineKey), kSuccess);
  // Each level is opened by itself, and three of the four spellings differ in case from the
  // created path, so this covers both the parents and lookup that ignores case.
  for (const char* path :
       {"SOFTWARE", "software\\tervane", "Software\\Tervane\\Sonvel", "SOFTWARE\\TERVANE\\SONVEL\\sapi 5"}) {
    Key level;
    EXPECT_EQ(level.Open(Root::LocalMachine, path), kSuccess) << path;
  }
  Key other;
  EXPECT_EQ(other.Open(Root::CurrentUser, kEngineKey), kFileNotFound);  // roots are apart
  std::string text = ReadFile(FileOf("HKEY_LOCAL_MACHINE"));
  // With a start position of 0, rfind can match only at the very beginning, so this is a
  // starts-with test.
  EXPECT_EQ(text.rfind("REGEDIT4\n", 0), 0u);
  EXPECT_NE(text.find("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Tervane\\Sonvel\\SAPI 5]"), std::string::npos);
}

TEST_F(Registry, ValuesRoundTripThroughTheFile) {
  Key key;
  ASSERT_EQ(key.Create(Root::CurrentUser, kEngineKey), kSuccess);
  ASSERT_EQ(key.SetString("EnginePath", "/usr/share/sonvel/voices"), kSuccess);
  // The empty name stands for the key's default value, which the file writes as @.
  ASSERT_EQ(key.SetString("", "default"), kSuccess);
  // A line break, quotes and a final backslash would each upset a file of quoted lines if written
  // raw, so the text has to be encoded on writing and decoded on reading.
  ASSERT_EQ(key.SetString("Multi", "line one\nline \"two\" \\"), kSuccess);
  ASSERT_EQ(key.SetDword("Count", 0xFFFFFFFFu), kSuccess);
  ASSERT_EQ(key.SetString("enginepath", "/opt/voices"), kSuccess);  // same value, other case

  Key again;  // a second handle reads the file afresh
  ASSERT_EQ(again.Open(Root::CurrentUser, "software\\tervane\\sonvel\\SAPI 5"), kSuccess);
  struct Case {
    const char* name;
    const char* expected;
  };
  for (const Case& c :
       {Case{"EnginePath", "/opt/voices"}, Case{"", "default"}, Case{"MULTI", "line one\nline \"two\" \\"}}) {
    std::string value;
    EXPECT_EQ(again.QueryString(c.name, value), kSuccess) << c.name;
    EXPECT_EQ(value, c.expected);
  }
  uint32_t count = 0;
  EXPECT_EQ(again.QueryDword("count", count), kSuccess);
  EXPECT_EQ(count, 0xFFFFFFFFu);
  std::string name;
  // Index 0 is still the first value created: setting it again as "enginepath" replaced the data
  // but neither added an entry nor changed the stored name.
  ASSERT_EQ(again.EnumValues(0, name), kSuccess);
  EXPECT_EQ(name, "EnginePath");  // the case it was created with
}

TEST_F(Registry, QueryErrors) {
  Key key;
  ASSERT_EQ(key.Create(Root::CurrentUser, "A"), kSuccess);
  ASSERT_EQ(key.SetString("text", "abc"), kSuccess);
  ASSERT_EQ(key.SetDword("number", 5), kSuccess);
  std::string text;
  uint32_t number = 0;
  EXPECT_EQ(key.QueryString("missing", text), kFileNotFound);
  EXPECT_EQ(key.QueryString("number", text), kUnsupportedType);
  EXPECT_EQ(key.QueryDword("text", number), kUnsupportedType);
  EXPECT_EQ(key.QueryDword("missing", number), kFileNotFound);
  // A handle that was never opened answers kInvalidHandle to reads and writes alike, even for a
  // name that exists elsewhere.
  Key closed;
  EXPECT_EQ(closed.QueryString("text", text), kInvalidHandle);
  EXPECT_EQ(closed.SetString("text", "x"), kInvalidHandle);
}

TEST_F(Registry, BufferQueryReportsTheSizeItNeeds) {
  Key key;
  ASSERT_EQ(key.Create(Root::CurrentUser, "A"), kSuccess);
  ASSERT_EQ(key.SetString("v", "abcd"), kSuccess);
  struct Case {
    uint32_t size;
    long result;
  };
  // "abcd" needs 5 bytes with its terminator, so 4 is one short and 5 fits exactly. The size
  // argument is the capacity on the way in and the needed size on the way out, in success and
  // failure alike.
  for (const Case& c : {Case{0, kMoreData}, Case{4, kMoreData}, Case{5, kSuccess}, Case{256, kSuccess}}) {
    char buffer[256];
    // The fill makes a buffer that was left alone distinguishable from one that was partly
    // written.
    std::fill(std::begin(buffer), std::end(buffer), 'x');
    uint32_t size = c.size;
    EXPECT_EQ(key.QueryString("v", buffer, &size), c.result) << c.size;
    EXPECT_EQ(size, 5u);
    if (c.result == kSuccess) {
      EXPECT_STREQ(buffer, "abcd");
    } else {
      EXPECT_EQ(buffer[0], 'x');  // nothing copied
    }
  }
  uint32_t size = 0;
  // A null buffer asks only for the size and succeeds, whereas a real buffer of size 0 gets
  // kMoreData. With the size pointer null as well there is nothing to answer.
  EXPECT_EQ(key.QueryString("v", nullptr, &size), kSuccess);
  EXPECT_EQ(size, 5u);
  EXPECT_EQ(key.QueryString("v", nullptr, nullptr), kInvalidParameter);
}

TEST_F(Registry, EnumeratesSubkeysByNameAndValuesByCreation) {
  Key key;
  ASSERT_EQ(key.Create(Root::LocalMachine, "Tokens"), kSuccess);
  // The names are created out of alphabetical order so that the two enumerations must return
  // different sequences.
  for (const char* name : {"zeta", "Alpha", "beta"}) {
    Key sub;
    ASSERT_EQ(key.CreateSubkey(name, sub), kSuccess);
    ASSERT_EQ(key.SetString(name, "x"), kSuccess);
  }
  Key nested;
  // This key lies one level further down, so it must not appear among the direct subkeys listed
  // below.
  ASSERT_EQ(key.CreateSubkey("beta\\deeper", nested), kSuccess);
  std::vector<std::string> keys, values;
  std::string name;
  for (uint32_t i = 0; key.EnumKeys(i, name) == kSuccess; ++i) keys.push_back(name);
  for (uint32_t i = 0; key.EnumValues(i, name) == kSuccess; ++i) values.push_back(name);
  EXPECT_EQ(keys, (std::vector<std::string>{"Alpha", "beta", "zeta"}));
  EXPECT_EQ(values, (std::vector<std::string>{"zeta", "Alpha", "beta"}));
  EXPECT_EQ(key.EnumKeys(3, name), kNoMoreItems);
  EXPECT_EQ(key.EnumValues(3, name), kNoMoreItems);
}

TEST_F(Registry, DeleteValueAndTrees) {
  Key tokens;
  ASSERT_EQ(tokens.Create(Root::LocalMachine, "Voices\\Tokens"), kSuccess);
  Key anna, attributes, bernd;
  ASSERT_EQ(tokens.CreateSubkey("Anna", anna), kSuccess);
  ASSERT_EQ(anna.CreateSubkey("Attributes", attributes), kSuccess);
  ASSERT_EQ(attributes.SetString("Vendor", "Tervane"), kSuccess);
  ASSERT_EQ(tokens.CreateSubkey("Bernd", bernd), kSuccess);
  ASSERT_EQ(bernd.SetString("", "Bernd"), kSuccess);

  EXPECT_EQ(bernd.DeleteValue("nothing"), kFileNotFound);
  EXPECT_EQ(bernd.DeleteValue(""), kSuccess);
  std::string value;
  EXPECT_EQ(bernd.QueryString("", value), kFileNotFound);

  // One call removes Anna together with Attributes beneath it, and leaves the sibling Bernd in
  // place.
  EXPECT_EQ(DeleteTree(Root::LocalMachine, "voices\\TOKENS\\anna"), kSuccess);
  Key probe;
  EXPECT_EQ(probe.Open(Root::LocalMachine, "Voices\\Tokens\\Anna\\Attributes"), kFileNotFound);
  EXPECT_EQ(probe.Open(Root::LocalMachine, "Voices\\Tokens\\Bernd"), kSuccess);
  // Handles to the deleted keys notice.
  EXPECT_EQ(attributes.QueryString("Vendor", value), kKeyDeleted);
  // Writing through a stale handle must not bring the key back; the next line confirms that it is
  // still gone.
  EXPECT_EQ(anna.SetString("x", "y"), kKeyDeleted);
  EXPECT_EQ(DeleteTree(Root::LocalMachine, "Voices\\Tokens\\Anna"), kFileNotFound);
  // An empty path would name the whole root, which DeleteTree refuses to remove.
  EXPECT_EQ(DeleteTree(Root::LocalMachine, ""), kInvalidParameter);
  EXPECT_EQ(tokens.DeleteSubtree("Bernd"), kSuccess);
  std::string name;
  EXPECT_EQ(tokens.EnumKeys(0, name), kNoMoreItems);
}

TEST_F(Registry, NamesThatWouldBreakTheFileAreRefused) {
  Key key;
  // Written raw, the line break would end the section header and begin a second one, and the next
  // reader would find a key named Injected. The Open at the end checks that none appeared.
  EXPECT_EQ(key.Create(Root::CurrentUser, "A\n[HKEY_CURRENT_USER\\Injected]"), kInvalidParameter);
  ASSERT_EQ(key.Create(Root::CurrentUser, "A"), kSuccess);
  EXPECT_EQ(key.SetString("x\ny", "v"), kInvalidParameter);
  Key injected;
  EXPECT_EQ(injected.Open(Root::CurrentUser, "Injected"), kFileNotFound);
}

TEST_F(Registry, ADamagedFileIsReportedAndNeverOverwritten) {
  const std::string damaged = "REGEDIT4\n\n[HKEY_CURRENT_USER\\Keep]\n\"important\"=\"yes\"\n\"broken\"=dword:nothex\n";
  WriteFile(FileOf("HKEY_CURRENT_USER"), damaged);
  Key key;
  EXPECT_EQ(key.Open(Root::CurrentUser, "Keep"), kInvalidData);
  EXPECT_NE(LastProblem().find("HKEY_CURRENT_USER.reg line 5"), std::string::npos) << LastProblem();
  EXPECT_EQ(key.Create(Root::CurrentUser, "New"), kInvalidData);
  EXPECT_EQ(DeleteTree(Root::CurrentUser, "Keep"), kInvalidData);
  Key root;
  // The root itself opens even though its file cannot be read, which gives a handle to attempt a
  // write with. The error then comes from SetString.
  ASSERT_EQ(root.Open(Root::CurrentUser, ""), kSuccess);
  EXPECT_EQ(root.SetString("x", "y"), kInvalidData);
  EXPECT_EQ(ReadFile(FileOf("HKEY_CURRENT_USER")), damaged);
  // The other roots are unaffected.
  Key other;
  EXPECT_EQ(other.Create(Root::LocalMachine, "Keep"), kSuccess);
  // LastProblem is empty again after a successful call, so the text from the damaged file does not
  // linger.
  EXPECT_TRUE(LastProblem().empty());
}

TEST_F(Registry, AHandWrittenFileIsReadAsWritten) {
  // This file has a different header from the one Create writes, CRLF line ends and no sections
  // for the parent keys.
  WriteFile(FileOf("HKEY_CLASSES_ROOT"),
            "Windows Registry Editor Version 5.00\r\n\r\n"
            "[HKEY_CLASSES_ROOT\\CLSID\\{01234567-89AB-CDEF-0123-456789ABCDEF}\\InprocServer32]\r\n"
            "@=\"/usr/lib/sonvel/libSonvelSAPI.so\"\r\n"
            "\"ThreadingModel\"=\"Apartment\"\r\n");
  Key key;
  ASSERT_EQ(key.Open(Root::ClassesRoot, "clsid\\{01234567-89ab-cdef-0123-456789abcdef}\\inprocserver32"), kSuccess);
  std::string value;
  ASSERT_EQ(key.QueryString("", value), kSuccess);
  EXPECT_EQ(value, "/usr/lib/sonvel/libSonvelSAPI.so");
  ASSERT_EQ(key.SetString("Extra", "1"), kSuccess);
  std::string text = ReadFile(FileOf("HKEY_CLASSES_ROOT"));
  // A rewrite keeps the header the file came with, but the line now ends in a plain line feed. The
  // value that was not touched must survive as well.
  EXPECT_EQ(text.rfind("Windows Registry Editor Version 5.00\n", 0), 0u);
  EXPECT_NE(text.find("\"ThreadingModel\"=\"Apartment\""), std::string::npos);
}

TEST_F(Registry, DirectoryFollowsTheEnvironment) {
  struct Case {
    const char* own;
    const char* config;
    const char* home;
    const char* expected;
  };
  // The columns are SONVEL_REGISTRY, XDG_CONFIG_HOME, HOME and the result. An empty first variable
  // counts as unset, and a relative configuration path is passed over in favour of HOME.
  const Case cases[] = {
      {"/r", "/c", "/h", "/r"},
      {nullptr, "/c", "/h", "/c/sonvel/registry"},
      {"", "/c", "/h", "/c/sonvel/registry"},
      {nullptr, nullptr, "/h", "/h/.config/sonvel/registry"},
      {nullptr, "relative", "/h", "/h/.config/sonvel/registry"},
  };
  std::string savedHome = getenv("HOME") ? getenv("HOME") : "";
  // The text is copied because setenv may invalidate the pointer from getenv. After the loop the
  // pointer only tells whether the variable had been set.
  const char* savedConfig = getenv("XDG_CONFIG_HOME");
  std::string savedConfigText = savedConfig ? savedConfig : "";
  for (const Case& c : cases) {
    auto put = [](const char* name, const char* value) { value ? setenv(name, value, 1) : unsetenv(name); };
    put("SONVEL_REGISTRY", c.own);
    put("XDG_CONFIG_HOME", c.config);
    put("HOME", c.home);
    EXPECT_EQ(Directory(), c.expected);
  }
  setenv("HOME", savedHome.c_str(), 1);
  savedConfig ? setenv("XDG_CONFIG_HOME", savedConfigText.c_str(), 1) : unsetenv("XDG_CONFIG_HOME");
  setenv("SONVEL_REGISTRY", directory_.c_str(), 1);
}

TEST_F(Registry, MissingDirectoryIsCreatedOnFirstWrite) {
  std::string nested = directory_ + "/a/b";
  setenv("SONVEL_REGISTRY", nested.c_str(), 1);
  Key key;
  // A directory that does not exist reads as an empty registry, not as an error; Create then makes
  // both missing levels.
  EXPECT_EQ(key.Open(Root::CurrentUser, "X"), kFileNotFound);
  ASSERT_EQ(key.Create(Root::CurrentUser, "X"), kSuccess);
  EXPECT_TRUE(std::filesystem::exists(nested + "/HKEY_CURRENT_USER.reg"));
}

}  // namespace
}  // namespace platform::registry
