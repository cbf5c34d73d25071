/*
 * Pins down the text rules that setup scripts and switches rely on: profile sections and keys,
 * character sets, field splitting, registry numbers, variable expansion and the command line. The
 * tests work purely on strings in memory, mostly as tables of input and expected result, and print
 * the input on failure so that the broken row can be found. The command line cases are
 * parameterized instead, so each one runs and is reported as a test of its own.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "setup/core/CommandLine.h"
#include "setup/core/ProfileFile.h"
#include "setup/core/RegistryLines.h"
#include "setup/core/ScriptText.h"
#include "setup/core/Variables.h"

namespace snvsetup {
namespace {

// Reading by key, as GetPrivateProfileString does.
TEST(ProfileFile, ReadsByTheRulesOfTheProfileFunctions) {
  ProfileFile file;
  // The sample mixes CRLF, LF and lone CR line ends, which must all end a line. It also repeats a
  // key and a section name, so that the first of each can be shown to win.
  file.Parse(
      "stray=before any section\r\n"
      "[Top]\r\n"
      "  Friendly = Update für Sonvel  \r\n"
      "Quoted=\"C:\\Programme\\Sonvel\"\r\n"
      "Single='x'\r\n"
      "Half=\"open\n"
      "; Comment=not a key\n"
      "Twice=first\n"
      "Twice=second\n"
      "Bare\n"
      "Number= 12abc\n"
      "[top]\n"
      "Friendly=second section of the same name\n"
      "[Other]\r"
      "Key=value\r");
  struct Case {
    const char* section;
    const char* key;
    std::string expected;
  };
  // Lookups ignore case, and a matching pair of single or double quotes is stripped, but a lone
  // opening quote stays part of the value. A key without an equals sign exists with an empty
  // value, so it doesn't fall back to the default. Lines before the first section can't be
  // reached, even with an empty section name.
  const Case cases[] = {
      {"Top", "Friendly", "Update für Sonvel"},
      {"TOP", "friendly", "Update für Sonvel"},
      {"Top", "Quoted", "C:\\Programme\\Sonvel"},
      {"Top", "Single", "x"},
      {"Top", "Half", "\"open"},
      {"Top", "; Comment", "<missing>"},
      {"Top", "Twice", "first"},
      {"Top", "Bare", ""},
      {"Other", "Key", "value"},
      {"Missing", "Key", "<missing>"},
      {"", "stray", "<missing>"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(file.Get(c.section, c.key, "<missing>"), c.expected) << c.section << "/" << c.key;
  }
  // Leading digits count and the rest is ignored, so " 12abc" gives 12. Text without digits gives
  // 0; the default of 5 is only for a missing key.
  EXPECT_EQ(file.GetNumber("Top", "Number", 5), 12);
  EXPECT_EQ(file.GetNumber("Top", "Friendly", 5), 0);
  EXPECT_EQ(file.GetNumber("Top", "Absent", 5), 5);
  // Eight lines remain: both Twice entries count, the comment doesn't, and the second [top] isn't
  // merged in. Unlike Get, Lines keeps the quotes in the value.
  ASSERT_EQ(file.Lines("Top").size(), 8u);
  EXPECT_EQ(file.Lines("Top")[1].value, "\"C:\\Programme\\Sonvel\"");
}

TEST(ProfileFile, WritesAsWritePrivateProfileStringAndReadsItBack) {
  ProfileFile file;
  file.Parse("[Installed]\nA.dll=1\n[Comp]\nFriendly=Old\n");
  // Differs in case from the parsed names on purpose. RemoveSection later drops the section under
  // this spelling, and no trace of it may remain in the text.
  file.Set("installed", "a.DLL", "2");
  file.Set("Comp", "Title", "Setup");
  file.Set("Comp", "Friendly", "New");
  file.Set("Fresh", "Path0", "C:\\Menu");
  file.Remove("Comp", "title");
  file.RemoveSection("installed");
  // Output uses CRLF whatever the input had, with one blank line between sections. Parsing it and
  // writing it again must change nothing, or files would drift with every save.
  EXPECT_EQ(file.Text(), "[Comp]\r\nFriendly=New\r\n\r\n[Fresh]\r\nPath0=C:\\Menu\r\n");
  ProfileFile again;
  again.Parse(file.Text());
  EXPECT_EQ(again.Text(), file.Text());
}

TEST(ProfileFile, ScriptsInWindows1252AreReadAsUtf8) {
  // The bytes FC and 80 are ü and € in Windows-1252, and neither is valid UTF-8 here, so the text
  // must be converted. The second check shows that text already in UTF-8 isn't converted twice.
  EXPECT_EQ(ScriptTextAsUtf8("Update f\xFCr Sonvel \x80"), "Update für Sonvel €");
  EXPECT_EQ(ScriptTextAsUtf8("Update für Sonvel"), "Update für Sonvel");
}

TEST(ScriptText, SplitsFieldsWithQuotes) {
  struct Case {
    const char* text;
    std::vector<std::string> fields;
  };
  // Blanks around a field are trimmed and a comma inside quotes doesn't split. A trailing comma
  // adds an empty last field, yet empty text gives no fields at all.
  const Case cases[] = {
      {"HKCU,L,Software\\Tervane\\Sonvel\\SAPI 5,EnginePath",
       {"HKCU", "L", "Software\\Tervane\\Sonvel\\SAPI 5", "EnginePath"}},
      {"FILE,L,\"C:\\Programme\\Gemeinsame Dateien\\Sonvel.4.0\\SAPI5\"",
       {"FILE", "L", "C:\\Programme\\Gemeinsame Dateien\\Sonvel.4.0\\SAPI5"}},
      {" a , \"b,c\" ,", {"a", "b,c", ""}},
      {"", {}},
      {"single", {"single"}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitFields(c.text), c.fields) << c.text;
  // The extra parentheses around the vector are needed because the macro would otherwise split its
  // arguments at the commas inside the braces.
  EXPECT_EQ(SplitFields("SnvSAPI.dll;DllRegisterServer;DllUnregisterServer", ';'),
            (std::vector<std::string>{"SnvSAPI.dll", "DllRegisterServer", "DllUnregisterServer"}));
}

TEST(RegistryLines, OnlyApostropheDAndDigitsMakeANumber) {
  struct Case {
    const char* data;
    bool number;
    uint32_t value;
  };
  // 4294967295 is the largest 32-bit value; one more must be refused rather than wrap to 0. The
  // prefix letter may have either case, but a sign, trailing letters or missing digits make the
  // data plain text.
  const Case cases[] = {
      {"'D5", true, 5},          {"'d4294967295", true, 4294967295u}, {"'D4294967296", false, 0},
      {"'D", false, 0},          {"'D5x", false, 0},                  {"D5", false, 0},
      {"'D-1", false, 0},        {"5", false, 0},
  };
  for (const Case& c : cases) {
    uint32_t value = 0;
    EXPECT_EQ(ParseDwordData(c.data, value), c.number) << c.data;
    if (c.number) {
      EXPECT_EQ(value, c.value) << c.data;
    }
  }
}

TEST(Variables, ExpandEveryNameAndLeaveOtherDollars) {
  // Filled by position, so the order must follow the fields of Variables; the row that expands
  // five names at once would expose a swap.
  Variables variables{"C:\\SONVEL~1", "C:\\TEMP\\~STP0000", "C:\\SONVEL~1\\Log.inf", "snv.sapi", "Sonvel",
                      "C:\\WINDOWS\\SnvSetup.exe"};
  struct Case {
    const char* text;
    std::string expanded;
  };
  // A dollar that doesn't open a known name is copied and the search goes on right after it. In
  // "$$DestPath$" the first dollar therefore stays and the second still starts the name.
  const Case cases[] = {
      {"$DestPath$", "C:\\SONVEL~1"},
      {"$DestPath$\\voices", "C:\\SONVEL~1\\voices"},
      {"$SourcePath$|$LogFile$|$Section$|$Friendly$|$UninstallFile$",
       "C:\\TEMP\\~STP0000|C:\\SONVEL~1\\Log.inf|snv.sapi|Sonvel|C:\\WINDOWS\\SnvSetup.exe"},
      {"costs $5, $Unknown$ and $", "costs $5, $Unknown$ and $"},
      {"$$DestPath$", "$C:\\SONVEL~1"},
  };
  for (const Case& c : cases) EXPECT_EQ(Expand(c.text, variables), c.expanded) << c.text;
}

// One command line with its checks. The lambdas below capture nothing, which lets them convert to
// this plain function pointer.
struct CommandCase {
  const char* name;
  const char* text;
  void (*check)(const CommandLine&);
};

// GoogleTest finds this by argument lookup and prints the command text instead of the raw bytes of
// the struct.
void PrintTo(const CommandCase& c, std::ostream* out) { *out << c.text; }

class CommandLineTest : public ::testing::TestWithParam<CommandCase> {};

TEST_P(CommandLineTest, Parses) { GetParam().check(ParseCommandLine(std::string_view(GetParam().text))); }

const CommandCase kCommandCases[] = {
    {"Defaults", "",
     [](const CommandLine& l) {
       EXPECT_FALSE(l.silent || l.admin || l.keepTemporary || l.uninstall);
       EXPECT_TRUE(l.extract);
       EXPECT_EQ(l.section, "DefaultInstall");
     }},
    {"AdminImpliesSilent", "/ADMIN",
     [](const CommandLine& l) {
       EXPECT_TRUE(l.admin);
       EXPECT_TRUE(l.silent);
     }},
    {"SwitchesCombine", "/Silent /l /K /i Extra",
     [](const CommandLine& l) {
       // Switches are accepted in either case and in their long form, and /i takes the following
       // word as the section.
       EXPECT_TRUE(l.silent && l.keepTemporary && !l.extract);
       EXPECT_EQ(l.section, "Extra");
     }},
    {"AfterRestart", "/i DefaultInstall /s C:\\SONVEL~1\\Boot.inf",
     [](const CommandLine& l) { EXPECT_EQ(l.bootScript, "C:\\SONVEL~1\\Boot.inf"); }},
    {"UninstallWithAlias", "/u C:\\SONVEL~1\\Log.inf snv.sapi Snv",
     [](const CommandLine& l) {
       EXPECT_TRUE(l.uninstall);
       EXPECT_EQ(l.uninstallLog, "C:\\SONVEL~1\\Log.inf");
       EXPECT_EQ(l.uninstallSection, "snv.sapi");
       EXPECT_EQ(l.uninstallAlias, "Snv");
     }},
    {"UninstallWithoutAliasBeforeASwitch", "/u \"C:\\Program Files\\Sonvel\\Log.inf\" snv.sapi /admin",
     [](const CommandLine& l) {
       EXPECT_EQ(l.uninstallLog, "C:\\Program Files\\Sonvel\\Log.inf");
       // The alias is optional: the word after the section is a switch, so it must be parsed as
       // one and not swallowed as the alias.
       EXPECT_EQ(l.uninstallAlias, "");
       EXPECT_TRUE(l.admin);
     }},
    {"PackingSteps", "/b payload",
     [](const CommandLine& l) {
       EXPECT_EQ(l.packing, PackingStep::Copy);
       EXPECT_EQ(l.packingSubdirectory, "payload");
     }},
    {"PackingBuild", "/C", [](const CommandLine& l) { EXPECT_EQ(l.packing, PackingStep::Build); }},
    {"PackingDelete", "/d", [](const CommandLine& l) { EXPECT_EQ(l.packing, PackingStep::Delete); }},
    {"PathsStartingWithASlashAreArguments", "/u /opt/sonvel/Log.inf snv /admin",
     [](const CommandLine& l) {
       // A leading slash alone doesn't make a switch. The path is taken as the log of /u, while
       // /admin at the end still works.
       EXPECT_EQ(l.uninstallLog, "/opt/sonvel/Log.inf");
       EXPECT_EQ(l.uninstallSection, "snv");
       EXPECT_TRUE(l.admin);
     }},
};

// The case name becomes part of the test name, so it must be unique and hold only letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Switches, CommandLineTest, ::testing::ValuesIn(kCommandCases),
                         [](const ::testing::TestParamInfo<CommandCase>& param) { return param.param.name; });

}  // namespace
}  // namespace snvsetup
