/*
 * Checks which voice tokens are left in the registry after silent registration, silent removal and
 * the dialog's apply step. The parameterised test writes fonts and earlier tokens, performs one
 * action and compares the complete token list. The layout tests build rows by hand and look at
 * single values, the order of writing and the reported problems. The dialog itself is not opened:
 * FontList and RegisterCheckedRows are called directly.
 */
#include <gtest/gtest.h>

#include "fontmanager/core/FontList.h"
#include "fontmanager/core/Registration.h"
#include "fontmanager/core/SilentRun.h"
#include "tests/fontmanager/FontManagerFixture.h"

namespace fontmanager {
namespace {

constexpr uint32_t FemaleAdult = 0x00120000;
constexpr uint32_t MaleSenior = 0x00210000;
// One character more than a token name keeps: the row shows 64, the token is named by the first
// 63.
const std::string Long64(64, 'x');
const std::string Long63(63, 'x');

// What the user does: a silent mode, or the dialog with the rows of some
// voices clicked in their check box before "Übernehmen".
enum class Action { Register, Remove, Apply };

// One scenario: what is in place beforehand, what is done, and the complete token list expected
// afterwards.
struct RegistrationCase {
  std::string name;
  // Font names are 8-bit text while clicked and tokensAfter hold UTF-8, so J\xFCrgen in a font is
  // J\xC3\xBCrgen in the other two.
  std::vector<FontSpec> fonts;
  std::vector<TokenSpec> tokensBefore;
  Action action;
  std::vector<std::string> clicked;
  std::vector<std::string> tokensAfter;  // name|vendor|gender|age, sorted
};

// GoogleTest finds this by the argument's type and shows the name in its messages in place of the
// object's bytes.
void PrintTo(const RegistrationCase& c, std::ostream* os) { *os << c.name; }

// In the expected lines an empty field and "(none)" differ. A voice with flags 0 gets Gender and
// Age values that are empty, giving "Ilvy (de)|Tervane||", while a token made by AddToken has just
// a Vendor, so its two other fields read "(none)". The lines must be in byte order: "Ilvy (de)"
// precedes "Ilvy als ..." because '(' sorts before 'a'.
std::vector<RegistrationCase> RegistrationCases() {
  return {
      {"SilentRegistrationSkipsUnknownAndRegistersVarena",
       {{"Sonvel Bernd", MaleSenior}, {"Varena (de)", FemaleAdult}},
       {},
       Action::Register,
       {},
       {"Varena (de)|Tervane|Female|Adult"}},
      {"SilentRegistrationRegistersBothFormsOfAName",
       {{"Ilvy als Mitlesehilfe (de)", MaleSenior}, {"Ilvy (de)", 0}, {"ilvy (de)", 0}},
       {},
       Action::Register,
       {},
       {"Ilvy (de)|Tervane||", "Ilvy als Mitlesehilfe (de)|Tervane|Male|Senior"}},
      {"SilentRegistrationReplacesOwnTokensOnly",
       {{"Varena (de)", FemaleAdult}},
       {{"Alte Stimme", "tervane"}, {"Fremde Stimme", "Anderer Hersteller"}},
       Action::Register,
       {},
       {"Fremde Stimme|Anderer Hersteller|(none)|(none)", "Varena (de)|Tervane|Female|Adult"}},
      {"SilentRemovalDeletesOwnTokensInAnyCase",
       {{"Varena (de)", FemaleAdult}},
       {{"Varena (de)", "Tervane"}, {"Anna", "TERVANE"}, {"Fremde Stimme", "Anderer Hersteller"}},
       Action::Remove,
       {},
       {"Fremde Stimme|Anderer Hersteller|(none)|(none)"}},
      {"ApplyWritesFemaleAdultToken",
       {{"Sonvel Bernd", MaleSenior}, {"Sonvel Anna", FemaleAdult}},
       {},
       Action::Apply,
       {"Sonvel Anna"},
       {"Sonvel Anna|Tervane|Female|Adult"}},
      {"ApplyKeepsAnotherVendorsToken",
       {{"Sonvel Anna", FemaleAdult}},
       {{"Microsoft Hedda", "Microsoft"}},
       Action::Apply,
       {"Sonvel Anna"},
       {"Microsoft Hedda|Microsoft|(none)|(none)", "Sonvel Anna|Tervane|Female|Adult"}},
      {"ApplyRegistersLongNameByFirst63Characters",
       {{Long64, FemaleAdult}},
       {},
       Action::Apply,
       {Long64},
       {Long63 + "|Tervane|Female|Adult"}},
      {"ApplyWithNothingCheckedDeletesOwnTokens",
       {{"Sonvel Anna", FemaleAdult}},
       {{"Sonvel Anna", "Tervane"}, {"Fremde Stimme", "Anderer Hersteller"}},
       Action::Apply,
       {"Sonvel Anna"},  // registered, so it starts checked: the click unchecks it
       {"Fremde Stimme|Anderer Hersteller|(none)|(none)"}},
      {"ApplyLeavesAnotherVendorsTokenOfTheSameName",
       {{"Sonvel Anna", FemaleAdult}},
       {{"Sonvel Anna", "Anderer Hersteller"}},
       Action::Apply,
       {},  // checked, as a token of that name exists
       {"Sonvel Anna|Anderer Hersteller|(none)|(none)"}},
      {"ApplyWritesUmlautsAsUtf8",
       {{"J\xFCrgen", MaleSenior}},
       {},
       Action::Apply,
       {"J\xC3\xBCrgen"},
       {"J\xC3\xBCrgen|Tervane|Male|Senior"}},
  };
}

class RegistrationTest : public FontManagerFixture, public ::testing::WithParamInterface<RegistrationCase> {};

TEST_P(RegistrationTest, LeavesTokens) {
  const RegistrationCase& c = GetParam();
  WriteFonts(c.fonts);
  // The path is set for the current user here, while the program tests set it for the local
  // machine, so both roots are used.
  SetEnginePath(reg::Root::CurrentUser, fonts_);
  for (const TokenSpec& token : c.tokensBefore) AddToken(token);

  switch (c.action) {
    case Action::Register:
      // The returned problems are not looked at here; the tokens alone decide the case.
      RunSilently(RunMode::SilentRegistration);
      break;
    case Action::Remove:
      RunSilently(RunMode::SilentRemoval);
      break;
    case Action::Apply: {
      FontList list;
      // Must follow AddToken: a row starts checked when a token of its name exists, and that
      // decides whether a click checks or unchecks it.
      list.Fill(fonts_);
      for (const std::string& voice : c.clicked) {
        // Row 0 is the heading, so voices start at row 1.
        for (size_t row = 1; row < list.Rows().size(); ++row) {
          // The middle of the check box column is a position sure to lie inside it. A click turns
          // the mark over, so a name listed twice in clicked would end as it began.
          if (VoiceNameOf(list.Rows()[row]) == voice) list.Click(row, (CheckBoxLeft + CheckBoxRight) / 2);
        }
      }
      RegisterCheckedRows(list.Rows());
      break;
    }
  }
  EXPECT_EQ(Tokens(), c.tokensAfter);
}

// The case names become part of the test names, so they must be unique and consist of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(FontManager, RegistrationTest, ::testing::ValuesIn(RegistrationCases()),
                         CaseName<RegistrationCase>);

using RegistrationLayoutTest = FontManagerFixture;

TEST_F(RegistrationLayoutTest, TokenHasEveryValueOfTheLayout) {
  FontRow row = RowForVoice({"Varena (de)", snv::VoiceGender::Female, snv::VoiceAge::Adult});
  // Sets the mark alone and keeps the other bits of the state that RowForVoice gave.
  row.state |= RowChecked;
  // The heading is passed along as the first row, just as the list holds it, and must not turn up
  // in the result.
  RegistrationResult result = RegisterCheckedRows({HeadingRow(), row});
  EXPECT_TRUE(result.Succeeded());
  EXPECT_EQ(result.written, std::vector<std::string>{"Varena (de)"});

  reg::Key token, attributes;
  ASSERT_EQ(token.Open(reg::Root::LocalMachine, std::string(snv::VoiceTokenLayout::TokensKeyPath) + "\\Varena (de)"),
            reg::kSuccess);
  ASSERT_EQ(token.OpenSubkey("Attributes", attributes), reg::kSuccess);
  // The empty name addresses the key's default value. The voice name is expected there and again
  // under "407", the same text as the Language attribute.
  EXPECT_EQ(Value(token, ""), "Varena (de)");
  EXPECT_EQ(Value(token, "407"), "Varena (de)");
  EXPECT_EQ(Value(token, "CLSID"), "{C4BDB787-2324-47BC-92E0-D4693C4BE34F}");
  EXPECT_EQ(Value(attributes, "Age"), "Adult");
  EXPECT_EQ(Value(attributes, "Gender"), "Female");
  EXPECT_EQ(Value(attributes, "Language"), "407");
  EXPECT_EQ(Value(attributes, "Name"), "Varena (de)");
  EXPECT_EQ(Value(attributes, "Vendor"), "Tervane");
}

TEST_F(RegistrationLayoutTest, RowsAreWrittenFromLastToFirst) {
  std::vector<FontRow> rows = {HeadingRow()};
  for (const char* name : {"Erste", "Zweite", "Dritte"}) {
    rows.push_back(RowForVoice({name, snv::VoiceGender::Unknown, snv::VoiceAge::Unknown}));
    rows.back().state |= RowChecked;
  }
  // Index 2 is "Zweite", since the heading takes index 0. Left are "Erste" at 1 and "Dritte" at 3,
  // which are written as 3, then 1.
  rows[2].state &= ~RowChecked;
  EXPECT_EQ(RegisterCheckedRows(rows).written, (std::vector<std::string>{"Dritte", "Erste"}));
}

TEST_F(RegistrationLayoutTest, TokenThatCannotBeWrittenIsSkippedAndReported) {
  std::vector<FontRow> rows = {HeadingRow()};
  // A backslash separates keys in a registry path, so the first name cannot be the name of one
  // key. Its \xE4 also shows that problems are reported in UTF-8.
  for (const char* name : {"Mit\\Schr\xE4gstrich", "Gut"}) {
    rows.push_back(RowForVoice({name, snv::VoiceGender::Unknown, snv::VoiceAge::Unknown}));
    rows.back().state |= RowChecked;
  }
  // "Gut" is in the later row and so is written first; the failure after it must leave its token
  // in place.
  RegistrationResult result = RegisterCheckedRows(rows);
  EXPECT_EQ(result.written, std::vector<std::string>{"Gut"});
  EXPECT_EQ(result.notWritten, std::vector<std::string>{"Mit\\Schr\xC3\xA4gstrich"});
  EXPECT_FALSE(result.Succeeded());
  EXPECT_EQ(Tokens(), std::vector<std::string>{"Gut|Tervane||"});
}

TEST_F(RegistrationLayoutTest, DamagedRegistryChangesNothingAndSaysWhere) {
  AddToken({"Sonvel Anna", "Tervane"});
  const std::string damaged = "not a registry file";
  // Overwrites the file after AddToken has filled it, so the removal meets existing content that
  // it cannot read.
  WriteFile(FileOf("HKEY_LOCAL_MACHINE"), damaged);
  RegistrationResult result = RemoveOwnVoices();
  EXPECT_EQ(result.tokensError, reg::kInvalidData);
  std::vector<std::string> problems = DescribeProblems(result);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].find("SOFTWARE\\Microsoft\\Speech\\Voices\\Tokens cannot be opened"), std::string::npos)
      << problems[0];
  // The bytes must be unchanged: a registry that cannot be read must not be replaced by a new,
  // empty one.
  EXPECT_EQ(ReadFile(FileOf("HKEY_LOCAL_MACHINE")), damaged);
}

TEST_F(RegistrationLayoutTest, SilentRegistrationWithoutDataDirectoryDeletesOwnTokensAndSaysSo) {
  // The font exists, but without SetEnginePath nothing leads to it. The old token must go all the
  // same, as deleting does not depend on finding fonts.
  WriteFonts({{"Varena (de)", FemaleAdult}});
  AddToken({"Sonvel Anna", "Tervane"});
  std::vector<std::string> problems = RunSilently(RunMode::SilentRegistration);
  EXPECT_TRUE(Tokens().empty());
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].find("no data directory"), std::string::npos) << problems[0];
}

}  // namespace
}  // namespace fontmanager
