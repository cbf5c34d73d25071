/*
 * Checks how a command line picks the run mode: SwitchText cuts out and normalises the switches,
 * and ModeFromCommandLine turns a whole line into a RunMode. The table shows that removal needs
 * both /s and /u, in either order and letter case, and that a line without /s opens the dialog.
 */
#include <gtest/gtest.h>

#include "fontmanager/core/CommandLine.h"
#include "tests/fontmanager/FontManagerFixture.h"

namespace fontmanager {
namespace {

struct SwitchCase {
  std::string name;
  std::string commandLine;
  RunMode mode;
};

void PrintTo(const SwitchCase& c, std::ostream* os) { *os << c.name; }

std::vector<SwitchCase> SwitchCases() {
  return {
      {"Nothing", "", RunMode::Dialog},
      {"Register", "/s", RunMode::SilentRegistration},
      {"UpperCaseRegisters", "/S", RunMode::SilentRegistration},
      {"Remove", "/s /u", RunMode::SilentRemoval},
      {"RemoveInOtherOrder", "/U /S", RunMode::SilentRemoval},
      {"RemoveWrittenTogether", "/s/u", RunMode::SilentRemoval},
      {"UAloneOpensDialog", "/u", RunMode::Dialog},
      {"SpacesAround", "   /s   ", RunMode::SilentRegistration},
      {"TextBeforeFirstSlashIgnored", "silent /s", RunMode::SilentRegistration},
      {"NoSlashNoSwitch", "s u", RunMode::Dialog},
      {"OtherSwitchOpensDialog", "/x", RunMode::Dialog},
  };
}

class SwitchTest : public ::testing::TestWithParam<SwitchCase> {};

TEST_P(SwitchTest, SelectsMode) {
  EXPECT_EQ(ModeFromCommandLine(GetParam().commandLine), GetParam().mode) << GetParam().commandLine;
}

INSTANTIATE_TEST_SUITE_P(CommandLine, SwitchTest, ::testing::ValuesIn(SwitchCases()), CaseName<SwitchCase>);

// The path and its backslashes go, as only a forward slash starts the switches; the blank between
// /S and /U stays. Without a slash the result is empty, not the text.
TEST(SwitchText, TakesEverythingFromFirstSlashTrimmedAndLowered) {
  EXPECT_EQ(SwitchText("C:\\Programme\\FontManager  /S /U  "), "/s /u");
  EXPECT_EQ(SwitchText("no switches "), "");
}

}  // namespace
}  // namespace fontmanager
