/*
 * Checks the list of fonts without a window: how Fill turns font files into rows, how a voice
 * becomes a row's text and flags, and how clicks, keys and combo choices change the rows' states.
 * Row 0 is the heading, so the fonts start at row 1. The table tests write checks as strings,
 * build a list with ListWithChecks, replay the input and read the outcome back with ChecksOf and
 * SelectedRowOf. The choice starts as Custom and is worked out anew by clicks on a font and by
 * toggles, not by moving the selection.
 */
#include <gtest/gtest.h>

#include "fontmanager/core/FontList.h"
#include "tests/fontmanager/FontManagerFixture.h"

namespace fontmanager {
namespace {

constexpr int InBox = (CheckBoxLeft + CheckBoxRight) / 2;
constexpr int BesideBox = 40;

// Rows as "text|font flags|state" with the line break shown as "/".
std::vector<std::string> Describe(const std::vector<FontRow>& rows) {
  std::vector<std::string> lines;
  for (const FontRow& row : rows) {
    std::string text = row.text;
    for (char& c : text)
      if (c == '\n') c = '/';
    char numbers[32];
    std::snprintf(numbers, sizeof numbers, "|%08X|%02X", row.fontFlags, row.state);
    lines.push_back(text + numbers);
  }
  return lines;
}

using FontListFillTest = FontManagerFixture;

TEST_F(FontListFillTest, ListsHeadingThenReadableNamedFontsCheckedByExactTokenName) {
  // The font without a name, the broken container and the text file give no row, so four written
  // fonts leave three.
  WriteFonts({{"Sonvel Anna", 0x00120000}, {"Sonvel Bernd", 0x00010000}, {"", 0x00120000}, {"Sonvel Carla", 0}});
  WriteFile(fonts_ + "/kaputt.snv", "SNV4 but no container");
  WriteFile(fonts_ + "/notes.txt", "not a font");
  AddToken({"Sonvel Anna", "Tervane"});
  AddToken({"sonvel bernd", "Tervane"});  // another letter case: not Bernd's token

  FontList list;
  list.Fill(fonts_);
  std::vector<std::string> rows = Describe(list.Rows());
  // The lines below read rows[0] and sort from begin() + 1, so at least one row must exist.
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows[0], "SonvelFonts®|00000000|10");
  std::sort(rows.begin() + 1, rows.end());  // the file system's order
  // State 0B is 09 with the checked bit 02, which Anna has through her token; Bernd's token
  // differs in letter case and Carla has none. The heading carries 10 alone.
  EXPECT_EQ(rows, (std::vector<std::string>{"SonvelFonts®|00000000|10", "Sonvel Anna/Female, Adult|00120000|0B",
                                            "Sonvel Bernd|00010000|09", "Sonvel Carla|00000000|09"}));
}

TEST_F(FontListFillTest, WithoutFontsOnlyTheHeading) {
  // No directory, an empty one and one that does not exist all give the same result.
  for (const std::string& directory : {std::string(), fonts_, fonts_ + "/fehlt"}) {
    FontList list;
    list.Fill(directory);
    EXPECT_EQ(Describe(list.Rows()), std::vector<std::string>{"SonvelFonts®|00000000|10"}) << directory;
  }
}

struct RowTextCase {
  std::string name;
  snv::VoiceGender gender;
  snv::VoiceAge age;
  std::string text;
  uint32_t fontFlags;
};

void PrintTo(const RowTextCase& c, std::ostream* os) { *os << c.name; }

std::vector<RowTextCase> RowTextCases() {
  using G = snv::VoiceGender;
  using A = snv::VoiceAge;
  // The second line appears only when gender and age are both known, while the flags keep
  // whichever is known. They add up: male 0x00010000 and child 0x00040000 give 0x00050000.
  return {
      {"FemaleAdult", G::Female, A::Adult, "Varena (de)\nFemale, Adult", 0x00120000},
      {"MaleChild", G::Male, A::Child, "Varena (de)\nMale, Child", 0x00050000},
      {"GenderOnly", G::Male, A::Unknown, "Varena (de)", 0x00010000},
      {"AgeOnly", G::Unknown, A::Senior, "Varena (de)", 0x00200000},
      {"Neither", G::Unknown, A::Unknown, "Varena (de)", 0},
  };
}

class RowTextTest : public ::testing::TestWithParam<RowTextCase> {};

TEST_P(RowTextTest, NamesGenderAndAgeOnASecondLine) {
  const RowTextCase& c = GetParam();
  FontRow row = RowForVoice({"Varena (de)", c.gender, c.age});
  EXPECT_EQ(row.text, c.text);
  EXPECT_EQ(row.fontFlags, c.fontFlags);
  EXPECT_EQ(row.state, RowCheckable | RowCheckBoxActive);
  EXPECT_EQ(VoiceNameOf(row), "Varena (de)");
}

INSTANTIATE_TEST_SUITE_P(FontRow, RowTextTest, ::testing::ValuesIn(RowTextCases()), CaseName<RowTextCase>);

TEST(FontRow, TokenNameIsTheFirstLineCutTo63Characters) {
  FontRow row = RowForVoice({std::string(70, 'a'), snv::VoiceGender::Female, snv::VoiceAge::Adult});
  EXPECT_EQ(TokenNameOf(row), std::string(63, 'a'));
  // Characters, not bytes: "ä" is two bytes of UTF-8.
  FontRow umlauts = RowForVoice({std::string(64, '\xE4'), snv::VoiceGender::Unknown, snv::VoiceAge::Unknown});
  // Each E4 byte of the name is one character and becomes the two bytes C3 A4; 64 of them are cut
  // to 63 characters, which is 126 bytes.
  std::string expected;
  for (int i = 0; i < 63; ++i) expected += "\xC3\xA4";
  EXPECT_EQ(TokenNameOf(umlauts), expected);
  EXPECT_STREQ(GenderWordOf(row), "Female");
  EXPECT_STREQ(AgeWordOf(row), "Adult");
}

// A list of two fonts; the checks before ("x" checked, "." not), the clicks
// (row and x) and what follows.
struct ClickCase {
  std::string name;
  std::string checksBefore;
  std::vector<std::pair<size_t, int>> clicks;
  std::string checksAfter;
  int selectedRow;  // -1 for none
  ListChoice choice;
};

void PrintTo(const ClickCase& c, std::ostream* os) { *os << c.name; }

std::vector<ClickCase> ClickCases() {
  // CheckBoxLeft and CheckBoxRight both still belong to the box; one pixel further out selects
  // instead. In BeyondLastRowIgnored the choice stays Custom although nothing is checked, because
  // a click past the rows changes nothing, whereas SelectionMoves ends in AllOff.
  return {
      {"CheckOne", "..", {{1, InBox}}, "x.", -1, ListChoice::Custom},
      {"CheckBoth", "..", {{1, InBox}, {2, InBox}}, "xx", -1, ListChoice::AllOn},
      {"UncheckLast", "x.", {{1, InBox}}, "..", -1, ListChoice::AllOff},
      {"LeftEdgeOfBox", "..", {{1, CheckBoxLeft}}, "x.", -1, ListChoice::Custom},
      {"RightEdgeOfBox", "..", {{2, CheckBoxRight}}, ".x", -1, ListChoice::Custom},
      {"LeftOfBoxSelects", "x.", {{2, CheckBoxLeft - 1}}, "x.", 2, ListChoice::Custom},
      {"RightOfBoxSelects", "xx", {{1, CheckBoxRight + 1}}, "xx", 1, ListChoice::AllOn},
      {"SelectionMoves", "..", {{1, BesideBox}, {2, BesideBox}}, "..", 2, ListChoice::AllOff},
      {"HeadingIgnoresClicks", "x.", {{0, InBox}, {0, BesideBox}}, "x.", -1, ListChoice::Custom},
      {"BeyondLastRowIgnored", "..", {{3, InBox}}, "..", -1, ListChoice::Custom},
  };
}

FontList ListWithChecks(const std::string& checks) {
  std::vector<FontRow> rows;
  for (char check : checks) {
    // Equal names will do, as the tests tell rows by position. The checks are set as bits before
    // Fill, not through Click, so the choice is still Custom when the input begins.
    rows.push_back(RowForVoice({"Stimme", snv::VoiceGender::Unknown, snv::VoiceAge::Unknown}));
    if (check == 'x') rows.back().state |= RowChecked;
  }
  FontList list;
  // Fill puts the heading in front, so character i of checks becomes row i + 1.
  list.Fill(std::move(rows));
  return list;
}

std::string ChecksOf(const FontList& list) {
  std::string checks;
  for (size_t i = 1; i < list.Rows().size(); ++i) checks += (list.Rows()[i].state & RowChecked) != 0 ? 'x' : '.';
  return checks;
}

int SelectedRowOf(const FontList& list) {
  // Starts at 0, unlike ChecksOf, so a selected heading would show up as 0 and fail the case.
  for (size_t i = 0; i < list.Rows().size(); ++i)
    if ((list.Rows()[i].state & RowSelected) != 0) return static_cast<int>(i);
  return -1;
}

class ClickTest : public ::testing::TestWithParam<ClickCase> {};

TEST_P(ClickTest, TogglesSelectsAndSetsCombo) {
  const ClickCase& c = GetParam();
  FontList list = ListWithChecks(c.checksBefore);
  for (auto [row, x] : c.clicks) list.Click(row, x);
  EXPECT_EQ(ChecksOf(list), c.checksAfter);
  EXPECT_EQ(SelectedRowOf(list), c.selectedRow);
  EXPECT_EQ(list.Choice(), c.choice);
  EXPECT_EQ(list.Rows()[0].state, RowHeading);
}

INSTANTIATE_TEST_SUITE_P(FontList, ClickTest, ::testing::ValuesIn(ClickCases()), CaseName<ClickCase>);

// Keys on a list of three fonts: "u" up, "d" down, " " space.
struct KeyCase {
  std::string name;
  std::string checksBefore;
  std::string keys;
  std::string checksAfter;
  int selectedRow;
  ListChoice choice;
};

void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

std::vector<KeyCase> KeyCases() {
  // The selection stops at rows 1 and 3. In CheckingAllByKeys each d moves one row down and each
  // space checks it, so the third space turns Custom into AllOn. Moving alone leaves the choice at
  // Custom even with nothing checked.
  return {
      {"DownFromNothingSelectsFirstFont", "...", "d", "...", 1, ListChoice::Custom},
      {"UpNeverReachesHeading", "...", "duuu", "...", 1, ListChoice::Custom},
      {"DownStopsAtLastFont", "...", "dddddd", "...", 3, ListChoice::Custom},
      {"SpaceChecksSelected", "...", "dd ", ".x.", 2, ListChoice::Custom},
      {"SpaceUnchecksTheOnlyChecked", "x..", "d ", "...", 1, ListChoice::AllOff},
      {"SpaceTwiceRestores", "x..", "d  ", "x..", 1, ListChoice::Custom},
      {"CheckingAllByKeys", "...", "d d d ", "xxx", 3, ListChoice::AllOn},
      {"SpaceWithoutSelectionDoesNothing", "x..", " ", "x..", -1, ListChoice::Custom},
  };
}

class KeyTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyTest, MovesSelectionAndToggles) {
  const KeyCase& c = GetParam();
  FontList list = ListWithChecks(c.checksBefore);
  for (char key : c.keys) {
    if (key == 'u') list.MoveSelection(-1);
    if (key == 'd') list.MoveSelection(1);
    if (key == ' ') list.ToggleSelected();
  }
  EXPECT_EQ(ChecksOf(list), c.checksAfter);
  EXPECT_EQ(SelectedRowOf(list), c.selectedRow);
  EXPECT_EQ(list.Choice(), c.choice);
}

INSTANTIATE_TEST_SUITE_P(FontList, KeyTest, ::testing::ValuesIn(KeyCases()), CaseName<KeyCase>);

TEST(FontList, KeysOnAnEmptyListDoNothing) {
  FontList list;
  // Even an empty Fill leaves the heading, so row 0 exists.
  list.Fill(std::vector<FontRow>{});
  list.MoveSelection(1);
  list.ToggleSelected();
  EXPECT_EQ(list.Rows()[0].state, RowHeading);
}

TEST(FontList, InactiveCheckBoxDoesNotToggle) {
  FontRow inactive = RowForVoice({"Stimme", snv::VoiceGender::Unknown, snv::VoiceAge::Unknown});
  // Checkable but without RowCheckBoxActive: the click neither checks nor selects the row, yet it
  // still counts as an unchecked one, so the choice becomes AllOff.
  inactive.state = RowCheckable;
  FontList list;
  list.Fill({inactive});
  list.Click(1, InBox);
  EXPECT_EQ(list.Rows()[1].state, RowCheckable);
  EXPECT_EQ(list.Choice(), ListChoice::AllOff);
}

TEST(FontList, WithoutCheckableRowsAllCountAsOn) {
  FontRow uncheckable = RowForVoice({"Stimme", snv::VoiceGender::Unknown, snv::VoiceAge::Unknown});
  uncheckable.state = 0;
  FontList list;
  list.Fill({uncheckable});
  // The click makes the list work out the choice. With no checkable row none is unchecked, so the
  // result is AllOn rather than AllOff.
  list.Click(1, BesideBox);
  EXPECT_EQ(list.Choice(), ListChoice::AllOn);
}

TEST(FontList, ComboChoicesCheckAndUncheck) {
  FontList list = ListWithChecks("x..");
  list.Choose(ListChoice::AllOn);
  EXPECT_EQ(ChecksOf(list), "xxx");
  // Custom stands for no particular set of checks, so choosing it leaves the rows as they are.
  list.Choose(ListChoice::Custom);
  EXPECT_EQ(ChecksOf(list), "xxx");
  list.Choose(ListChoice::AllOff);
  EXPECT_EQ(ChecksOf(list), "...");
  EXPECT_EQ(list.Choice(), ListChoice::AllOff);
  EXPECT_EQ(list.Rows()[0].state, RowHeading);  // the heading is never checked
}

TEST(FontList, TipIsTheSecondLine) {
  FontList list;
  list.Fill({RowForVoice({"Varena (de)", snv::VoiceGender::Female, snv::VoiceAge::Adult}),
             RowForVoice({"Sonvel Bernd", snv::VoiceGender::Male, snv::VoiceAge::Unknown})});
  // The tip is empty for the heading, for a font with only one of gender and age, and for an index
  // past the end.
  EXPECT_EQ(list.Tip(0), "");
  EXPECT_EQ(list.Tip(1), "Female, Adult");
  EXPECT_EQ(list.Tip(2), "");
  EXPECT_EQ(list.Tip(3), "");
}

}  // namespace
}  // namespace fontmanager
