/*
 * Tests the registry tree and its text form, the REGEDIT file format. Text is parsed into keys and
 * values, damaged text must be refused with the number of its line, and a tree that is written and
 * read again must come back unchanged. Lookups take paths relative to the root named in the
 * constructor, split by SplitPath, and compare names without case.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/registry/RegTree.h"
#include "platform/registry/Registry.h"

namespace platform::registry {
namespace {

// Little-endian, as a DWORD value's bytes.
std::string Dword(uint32_t v) {
  // 42 becomes 2A 00 00 00. The braces build the string from four chars, so zero bytes count and
  // do not end it.
  return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8 & 0xFF), static_cast<char>(v >> 16 & 0xFF),
          static_cast<char>(v >> 24)};
}

TEST(RegTree, ReadsEachValueFormAsWritten) {
  // Covers a byte order mark, CRLF line ends, a comment, "@" for the default value, and hex data
  // continued over lines with a backslash. The last line deletes "Gone" under another spelling.
  const std::string text =
      "\xEF\xBB\xBFREGEDIT4\r\n"
      "\r\n"
      "; a comment\r\n"
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Tervane\\Sonvel\\SAPI 5]\r\n"
      "\"EnginePath\"=\"C:\\\\Program Files\\\\Sonvel\"\r\n"
      "@=\"the \\\"default\\\"\"\r\n"
      "\"Count\"=dword:0000002A\r\n"
      "\"Short\"=dword:7\r\n"
      "\"Blob\"=hex:01,ff,\\\r\n"
      "  00,\\\r\n"
      "  7f\r\n"
      "\"Empty\"=hex:\r\n"
      "\"Multi\"=hex(7):41,00,42,00,00\r\n"
      "\"Lines\"=hex(1):61,0a,62,00\r\n"
      "\"Odd\"=\"C:\\temp\"\r\n"
      "\"Gone\"=\"x\"\r\n"
      "\"gone\"=-\r\n";
  struct Case {
    const char* name;
    uint32_t type;
    std::string bytes;
  };
  // Strings holding zero bytes need an explicit length, or the literal would stop at the first
  // one. The hex(1) string loses its closing zero and becomes "a\nb", while the hex(7) list keeps
  // both of its zeros.
  const std::vector<Case> cases = {
      {"EnginePath", kTypeString, "C:\\Program Files\\Sonvel"},
      {"", kTypeString, "the \"default\""},
      {"count", kTypeDword, Dword(42)},
      {"Short", kTypeDword, Dword(7)},
      {"Blob", kTypeBinary, std::string("\x01\xff\x00\x7f", 4)},
      {"Empty", kTypeBinary, ""},
      {"Multi", kTypeMultiString, std::string("A\0B\0\0", 5)},
      {"Lines", kTypeString, "a\nb"},
      {"Odd", kTypeString, "C:\\temp"},  // an unknown escape keeps its backslash
  };
  RegTree tree("HKEY_LOCAL_MACHINE");
  std::string problem;
  ASSERT_TRUE(tree.Parse(text, problem)) << problem;
  const RegNode* key = tree.Find(SplitPath("software\\TERVANE\\sonvel\\sapi 5"));
  ASSERT_NE(key, nullptr);
  for (const Case& c : cases) {
    const RegValue* value = key->FindValue(c.name);
    ASSERT_NE(value, nullptr) << c.name;
    EXPECT_EQ(value->type, c.type) << c.name;
    EXPECT_EQ(value->bytes, c.bytes) << c.name;
  }
  EXPECT_EQ(key->FindValue("Gone"), nullptr);
  // Equal counts show that the deleted value left no entry and that nothing was stored twice.
  EXPECT_EQ(key->values.size(), cases.size());
}

TEST(RegTree, DamagedTextNamesTheLine) {
  struct Case {
    const char* text;
    const char* line;
  };
  const Case cases[] = {
      {"[HKEY_CURRENT_USER\\A]\n", "line 1:"},
      {"REGEDIT5\n", "line 1:"},
      {"REGEDIT4\n\n\"a\"=\"b\"\n", "line 3:"},                      // value before any key
      {"REGEDIT4\n[HKEY_CURRENT_USER\\A\n", "line 2:"},              // no closing bracket
      {"REGEDIT4\n[HKEY_LOCAL_MACHINE\\A]\n", "line 2:"},            // another root
      {"REGEDIT4\n[HKEY_CURRENT_USER\\A]\n\"a=\"b\"\n", "line 3:"},  // value name unterminated
      {"REGEDIT4\n[HKEY_CURRENT_USER\\A]\n\"a\"=\"b\n", "line 3:"},  // string unterminated
      {"REGEDIT4\n[HKEY_CURRENT_USER\\A]\n\"a\"=\"b\"x\n", "line 3:"},
      {"REGEDIT4\n[HKEY_CURRENT_USER\\A]\n\"a\"=dword:123456789\n", "line 3:"},
      {"REGEDIT4\n[HKEY_CURRENT_USER\\A]\n\"a\"=dword:xyz\n", "line 3:"},
      {"REGEDIT4\n[HKEY_CURRENT_USER\\A]\n\"a\"=hex:1,2\n", "line 3:"},
      {"REGEDIT4\n[HKEY_CURRENT_USER\\A]\n\"a\"=hex(2:41\n", "line 3:"},
      {"REGEDIT4\n[HKEY_CURRENT_USER\\A]\n\"a\"=hex:41,\\\n  zz\n", "line 3:"},
      {"REGEDIT4\n[HKEY_CURRENT_USER\\A]\n\"a\"\n", "line 3:"},
      {"REGEDIT4\n[HKEY_CURRENT_USER\\A]\nstray text\n", "line 3:"},
  };
  for (const Case& c : cases) {
    RegTree tree("HKEY_CURRENT_USER");
    std::string problem;
    EXPECT_FALSE(tree.Parse(c.text, problem)) << c.text;
    EXPECT_EQ(problem.rfind(c.line, 0), 0u) << c.text << " -> " << problem;
  }
}

TEST(RegTree, WrittenTextReadsBackToTheSameTree) {
  RegTree tree("HKEY_CURRENT_USER");
  // The reference is used again after more keys have been added, so FindOrCreate must not move
  // existing nodes.
  RegNode& voice = tree.FindOrCreate(SplitPath("SOFTWARE\\Microsoft\\Speech\\Voices\\Tokens\\Anna \"Ä\""));
  voice.SetValue("", kTypeString, "Anna");
  // Quotes and backslashes occur in both the name and the data, as either side needs escaping.
  voice.SetValue("quote\"and\\slash", kTypeString, "\"x\\y\"");
  voice.SetValue("lines", kTypeString, "a\r\nb\tc");
  // The length of 3 is given because the literal would otherwise end after the "a".
  voice.SetValue("zeros", kTypeString, std::string("a\0\0", 3));  // zeros at the end survive
  voice.SetValue("n", kTypeDword, Dword(0xDEADBEEF));
  voice.SetValue("blob", kTypeBinary, std::string(100, '\x5a'));
  // A type that is neither string, dword nor binary; its number has to survive along with its
  // bytes.
  voice.SetValue("qword", 11, std::string(8, '\x01'));
  voice.SetValue("short dword", kTypeDword, "\x01\x02");  // kept as bytes, not as a dword
  tree.FindOrCreate(SplitPath("Empty\\Key"));             // a key without values survives too
  tree.root().SetValue("rootValue", kTypeString, "r");

  std::string text = tree.Write();
  RegTree back("HKEY_CURRENT_USER");
  std::string problem;
  ASSERT_TRUE(back.Parse(text, problem)) << problem << "\n" << text;
  // Writing the parsed tree must give the same text byte for byte, so order and formatting are
  // stable and a second save changes nothing.
  EXPECT_EQ(back.Write(), text);
  const RegNode* read = back.Find(SplitPath("software\\microsoft\\speech\\voices\\tokens\\anna \"ä\""));
  ASSERT_NE(read, nullptr) << text;
  ASSERT_EQ(read->values.size(), voice.values.size());
  // Compared by index, so the order of the values has to survive too.
  for (size_t i = 0; i < voice.values.size(); ++i) {
    EXPECT_EQ(read->values[i].name, voice.values[i].name);
    EXPECT_EQ(read->values[i].type, voice.values[i].type) << voice.values[i].name;
    EXPECT_EQ(read->values[i].bytes, voice.values[i].bytes) << voice.values[i].name;
  }
  EXPECT_NE(back.Find(SplitPath("Empty\\Key")), nullptr);
  ASSERT_NE(back.root().FindValue("rootvalue"), nullptr);
}

TEST(RegTree, KeepsTheFileVersionItWasReadWith) {
  RegTree tree("HKEY_CURRENT_USER");
  std::string problem;
  ASSERT_TRUE(tree.Parse("Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\A]\n", problem));
  // A tree keeps the header line it was parsed with; one that was never parsed starts with
  // REGEDIT4.
  EXPECT_EQ(tree.Write().rfind("Windows Registry Editor Version 5.00\n", 0), 0u);
  RegTree fresh("HKEY_CURRENT_USER");
  EXPECT_EQ(fresh.Write().rfind("REGEDIT4\n", 0), 0u);
}

TEST(RegTree, DeletedKeySectionsRemoveTheTree) {
  RegTree tree("HKEY_CURRENT_USER");
  std::string problem;
  // The minus before the key name removes B although the spelling differs, and sibling C stays.
  // The value that follows has no key to go to: it is skipped and must not bring B back.
  ASSERT_TRUE(
      tree.Parse("REGEDIT4\n[HKEY_CURRENT_USER\\A\\B]\n\"x\"=\"1\"\n[HKEY_CURRENT_USER\\A\\C]\n"
                 "[-HKEY_CURRENT_USER\\a\\b]\n\"ignored\"=\"2\"\n",
                 problem))
      << problem;
  EXPECT_EQ(tree.Find(SplitPath("A\\B")), nullptr);
  EXPECT_NE(tree.Find(SplitPath("A\\C")), nullptr);
}

TEST(RegTree, NamesCompareWithoutCase) {
  struct Case {
    const char* a;
    const char* b;
    bool equal;
  };
  // In UTF-8, Ä and ä differ by 0x20 in their second byte, and so do × and ÷, which must stay
  // distinct. An ASCII letter straight after the lead byte C3 is not folded, though it would be
  // elsewhere. Literals are split where a following letter would be read as a hex digit.
  const Case cases[] = {
      {"Software", "SOFTWARE", true},
      {"Attributes", "attributes", true},
      {"\xC3\x84rger", "\xC3\xA4rger", true},  // Ä / ä
      {"\xC3\x97", "\xC3\xB7", false},         // × and ÷ are not a case pair
      {"\xC3\x84" "B", "\xC3\xA4" "b", true},   // both kinds in one name
      {"\xC3" "A", "\xC3" "a", false},            // after a lead byte only a Latin-1 letter folds
      {"Tokens", "Token", false},
      {"a", "b", false},
      {"", "", true},
  };
  for (const Case& c : cases) EXPECT_EQ(NamesEqual(c.a, c.b), c.equal) << c.a << " / " << c.b;
  // By plain bytes "Beta" would come first, since B is 0x42 and a is 0x61; the order has to ignore
  // case just as the comparison does.
  EXPECT_TRUE(NameLess("alpha", "Beta"));
  EXPECT_FALSE(NameLess("Beta", "alpha"));
}

TEST(RegTree, SplitPathDropsEmptyLevels) {
  // Leading, doubled and trailing backslashes produce no empty names, so differently written paths
  // lead to the same key.
  EXPECT_EQ(SplitPath("\\A\\\\B\\"), (std::vector<std::string>{"A", "B"}));
  EXPECT_TRUE(SplitPath("").empty());
}

}  // namespace
}  // namespace platform::registry
