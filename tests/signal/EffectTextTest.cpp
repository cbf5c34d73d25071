/*
 * Checks how effect definition texts are taken apart and how settings are written back into them.
 * Tables of cases drive WorkingText, ReadNumber and MergeSettings, one named test per row, while
 * the other tests work on short texts written out in place. An item is read in steps: FindItemKey
 * gives the place of a key, ItemFields starts from that place, and ReadFlag and NextValue then
 * yield the flag and the values. Positions are offsets into the text handed in, so the expected
 * ones come from find and substr on that same text.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "engine/signal/effects/EffectText.h"
#include "engine/signal/effects/SettingsMerge.h"

// Reading effect texts: the working text of a definition, items and their
// keys, numbers, the fields of an item, settings, and putting a chain's
// settings back into its definition.

namespace snv::fx {
namespace {

struct WorkingCase {
  // Becomes part of the gtest test name, so it may hold only letters, digits and underscores and
  // must be unique within its table; the other case tables follow the same rule.
  const char* name;
  const char* definition;
  const char* working;
};

// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of the struct.
// Failures then show the case name instead of the raw bytes of the pointers.
void PrintTo(const WorkingCase& c, std::ostream* out) { *out << c.name; }

// An opening brace drops the text through the next colon, so a group name without its own colon
// swallows the key that follows: "{Hall GA=1:-3;" leaves just "-3;". If the colon or a closing
// parenthesis never comes, the rest of the text is dropped.
std::vector<WorkingCase> WorkingCases() {
  return {
      {"GroupNameAndClosingBraceGo", "{Hall:RV=1:20;}GA=1:-3;", "RV=1:20;GA=1:-3;"},
      {"CommentsGo", "GA=1:$Vol=-3(dB),(x)4;", "GA=1:$Vol=-3,4;"},
      {"ParenthesisInGroupNameIsPartOfIt", "{Hall (big):RV=1;}", "RV=1;"},
      {"UnclosedCommentEndsTheText", "GA=1:-3(dB", "GA=1:-3"},
      {"GroupNameRunsToTheFirstColon", "{Hall GA=1:-3;", "-3;"},
      {"GroupWithoutColonEndsTheText", "{Hall GA=1;", ""},
      {"StrayClosingBracesGo", "}GA=1:-3;}}", "GA=1:-3;"},
      {"PlainTextStays", "DL=1:250,0.5,0.3;", "DL=1:250,0.5,0.3;"},
  };
}

class WorkingTextTest : public ::testing::TestWithParam<WorkingCase> {};

TEST_P(WorkingTextTest, KeepsWhatTheItemsAreReadFrom) {
  // Receives the offset in the definition of each working character. In "{Hall:RV=1:20;}GA=1:-3;"
  // the R at 0 comes from 6 and the G at 8 from 15.
  std::vector<size_t> raw;
  std::string working = WorkingText(GetParam().definition, &raw);
  EXPECT_EQ(working, GetParam().working);
  // Has to stop the test on a mismatch, since the loop below indexes raw by working position.
  ASSERT_EQ(raw.size(), working.size());
  std::string_view definition = GetParam().definition;
  for (size_t i = 0; i < working.size(); ++i) EXPECT_EQ(definition[raw[i]], working[i]) << i;
}

INSTANTIATE_TEST_SUITE_P(Definitions, WorkingTextTest, ::testing::ValuesIn(WorkingCases()),
                         [](const ::testing::TestParamInfo<WorkingCase>& param) { return std::string(param.param.name); });

struct NumberCase {
  const char* name;
  const char* text;
  double value;
};

void PrintTo(const NumberCase& c, std::ostream* out) { *out << c.name; }

// Reading stops at the first character that cannot continue the number and keeps what came before,
// so "12ms" gives 12 and "1e" gives 1. Text without digits, and a value too large for a double,
// give 0 rather than an error or infinity.
std::vector<NumberCase> NumberCases() {
  return {
      {"Whole", "20", 20.0},
      {"Negative", "-3", -3.0},
      {"PlusSign", "+2.5", 2.5},
      {"Fraction", "0.9995", 0.9995},
      {"LeadingPoint", ".5", 0.5},
      {"TrailingPoint", "5.", 5.0},
      {"Exponent", "1e3", 1000.0},
      {"NegativeExponent", "1.5E-2", 0.015},
      {"ExponentWithoutDigitsIsNotRead", "1e", 1.0},
      {"LeadingBlanks", " \t7", 7.0},
      {"TextAfterTheNumber", "12ms", 12.0},
      {"NotANumber", "abc", 0.0},
      {"Empty", "", 0.0},
      {"PointAlone", ".", 0.0},
      {"SignAlone", "-", 0.0},
      {"InfinityIsNoNumber", "inf", 0.0},
      {"NanIsNoNumber", "nan", 0.0},
      {"BeyondADouble", "1e999", 0.0},
      {"LongerThanTwentyCharacters", "0.000000000000000000000000125", 1.25e-25},
      {"ManyDigits", "123456789012345678901234567890", 1.2345678901234568e29},
  };
}

class ReadNumberTest : public ::testing::TestWithParam<NumberCase> {};

TEST_P(ReadNumberTest, ReadsTheDecimalNumberAtTheStart) {
  // Allows 4 units in the last place, so long decimals need not match to the last bit.
  EXPECT_DOUBLE_EQ(ReadNumber(GetParam().text), GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(Texts, ReadNumberTest, ::testing::ValuesIn(NumberCases()),
                         [](const ::testing::TestParamInfo<NumberCase>& param) { return std::string(param.param.name); });

TEST(EffectItems, KeysEndAtTheFirstEqualsOrColonAndEmptyItemsAreSkipped) {
  const std::string text = "GA=1:-3;;RV:20;$FX=1;last";
  std::vector<EffectItem> items = ReadItems(text);
  std::vector<std::string> keys;
  // keyEnd is exclusive. The item "last" has neither "=" nor ":", so its key runs to the end of
  // the item.
  for (const EffectItem& item : items) keys.push_back(text.substr(item.start, item.keyEnd - item.start));
  EXPECT_EQ(keys, (std::vector<std::string>{"GA", "RV", "$FX", "last"}));
  EXPECT_EQ(items.back().end, text.size());
}

TEST(EffectItems, AKeyIsFoundInTheKeyOfTheFirstItemThatHoldsIt) {
  // Not in the label of the reverberation's item.
  const std::string text = "RV=1:$GAIN=3;xGAx=1:-6;GA=1:-9;";
  std::optional<KeyPlace> place = FindItemKey(text, "GA");
  ASSERT_TRUE(place);
  // The position is that of the key itself, not of the item: xGAx starts at 13, so GA is found at
  // 14. The item's end is the offset of its semicolon, 22 here.
  EXPECT_EQ(place->position, text.find("xGAx") + 1);
  EXPECT_EQ(place->item.end, text.find(";GA="));
  EXPECT_FALSE(FindItemKey(text, "CH"));
}

TEST(ItemFieldsTest, FlagValuesAndLabelsStayInsideTheItem) {
  const std::string text = "CH=0:$Delay=12(ms),$Dp=2,,x;GA=1:-6;";
  std::optional<KeyPlace> place = FindItemKey(text, "CH");
  ASSERT_TRUE(place);
  ItemFields fields(text, *place);
  ItemFields::Flag flag = fields.ReadFlag();
  EXPECT_TRUE(flag.present);
  EXPECT_FALSE(flag.enabled);
  EXPECT_EQ(text.substr(flag.start, flag.end - flag.start), "0");

  struct Seen {
    bool present;
    // Keeps the closing "=" of the label and is empty for a value without one.
    std::string label;
    double number;
  };
  std::vector<Seen> seen;
  // Two calls more than the item has values, to show that reading on past the last one keeps
  // reporting absent values.
  for (int i = 0; i < 6; ++i) {
    ItemFields::Value v = fields.NextValue();
    seen.push_back({v.present, std::string(v.label), v.number});
  }
  // The fifth value of the chorus is missing: the ":" of the gain's item is
  // not read as one of its own.
  std::vector<std::pair<std::string, double>> expected = {{"$Delay=", 12}, {"$Dp=", 2}, {"", 0}, {"", 0}};
  // The empty third value and the unreadable "x" both count as present with the number 0, so a
  // caller needs the present field to tell them from a value that is not there.
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_TRUE(seen[i].present) << i;
    EXPECT_EQ(seen[i].label, expected[i].first) << i;
    EXPECT_EQ(seen[i].number, expected[i].second) << i;
  }
  EXPECT_FALSE(seen[4].present);
  EXPECT_FALSE(seen[5].present);
}

TEST(ItemFieldsTest, AnItemWithoutFlagIsEnabledAndAFlagOtherThanOneDisables) {
  auto flagOf = [](const std::string& text) {
    // The text must hold the key GA, as the optional is dereferenced below without a check.
    std::optional<KeyPlace> place = FindItemKey(text, "GA");
    return ItemFields(text, *place).ReadFlag();
  };
  EXPECT_TRUE(flagOf("GA:-6;").enabled);
  EXPECT_FALSE(flagOf("GA:-6;").present);
  // The "=" of a later item does not count.
  EXPECT_TRUE(flagOf("GA;RV=0:1;").enabled);
  EXPECT_TRUE(flagOf("GA=1:-6;").enabled);
  EXPECT_FALSE(flagOf("GA=yes:-6;").enabled);
  // An "=" with nothing after it disables the item, unlike a missing "=", which leaves it enabled.
  EXPECT_FALSE(flagOf("GA=:-6;").enabled);
}

TEST(ItemFieldsTest, ALabelWithoutEqualsIsReadAsTheNumberText) {
  const std::string text = "GA=1:$Vol,3;";
  std::optional<KeyPlace> place = FindItemKey(text, "GA");
  ItemFields fields(text, *place);
  // ReadFlag need not come first: NextValue gets past the flag to the first value by itself.
  ItemFields::Value v = fields.NextValue();
  EXPECT_TRUE(v.label.empty());
  EXPECT_EQ(v.number, 0.0);
  EXPECT_EQ(fields.NextValue().number, 3.0);
}

TEST(SettingsTexts, SwitchesAndLabelledValues) {
  const std::string text = "$FX=1;$RV=0;$Decay=0.8;$Mix=abc;$GA=1";
  EXPECT_EQ(ReadSwitch(text, "$FX="), std::optional<bool>(true));
  EXPECT_EQ(ReadSwitch(text, "$RV="), std::optional<bool>(false));
  EXPECT_EQ(ReadSwitch(text, "$GA="), std::optional<bool>(true));
  EXPECT_EQ(ReadSwitch(text, "$CH="), std::nullopt);
  EXPECT_EQ(ReadLabelledValue(text, "$Decay="), std::optional<double>(0.8));
  // A label with unreadable text gives 0, while a missing label gives nullopt, so the two can be
  // told apart.
  EXPECT_EQ(ReadLabelledValue(text, "$Mix="), std::optional<double>(0.0));
  EXPECT_EQ(ReadLabelledValue(text, "$Pre="), std::nullopt);
  // "$FX=" at the very end has no character after it: off.
  EXPECT_EQ(ReadSwitch("$FX=", "$FX="), std::optional<bool>(false));
}

struct MergeCase {
  const char* name;
  const char* definition;
  // Item flags such as "CH=1" and labelled values such as "$D=12.3", each ended by a semicolon.
  const char* settings;
  const char* merged;
};

void PrintTo(const MergeCase& c, std::ostream* out) { *out << c.name; }

// Setting values go in as they are written, so "-6.00" keeps its zeros, and values without a
// setting stay as they were. When one key comes twice, both settings reach the first item in turn:
// DL=1 and then DL=0 leave it at 0, and the second item keeps its 1.
std::vector<MergeCase> MergeCases() {
  return {
      {"ValueRoundedToItsPrintedForm", "CH=1:$D=12.34,2,1,0.5,0.2;", "CH=1;$D=12.3;", "CH=1:$D=12.3,2,1,0.5,0.2;"},
      {"FlagAndValueKeepTheirComments", "GA=1:$Vol=-3(dB);", "GA=0;$Vol=-6.00;", "GA=0:$Vol=-6.00(dB);"},
      {"GroupNamesAndCommentsAreNotSearched", "{Hall (RV=1 nice):RV=1:$Mix=0.25;}", "RV=0;$Mix=0.500;",
       "{Hall (RV=1 nice):RV=0:$Mix=0.500;}"},
      {"AFlagIsWrittenIntoAnItemWithoutOne", "GA:$Vol=-3;", "GA=0;$Vol=-3.00;", "GA=0:$Vol=-3.00;"},
      {"ALabelThatHoldsAKeyIsNoItem", "EQ=1:$MEGA=3,0;GA=1:-6;", "EQ=1;$MEGA=3.0000;GA=0;",
       "EQ=1:$MEGA=3.0000,0;GA=0:-6;"},
      {"AnEmptyValueIsFilledIn", "GA=1:$Vol=;", "GA=1;$Vol=-120.00;", "GA=1:$Vol=-120.00;"},
      {"ALabelInACommentIsNotTheValue", "GA=1:(was $Vol=1) $Vol=2;", "GA=1;$Vol=3.00;",
       "GA=1:(was $Vol=1) $Vol=3.00;"},
      {"UnknownHeadsChangeNothing", "GA=1:-3;", "$Nope=1;CH=0;", "GA=1:-3;"},
      {"TwoEffectsOfOneKeyWriteTheFirstItem", "DL=1:$T=100;DL=1:$U=200;", "DL=1;$T=100;DL=0;$T=100;",
       "DL=0:$T=100;DL=1:$U=200;"},
  };
}

class MergeSettingsTest : public ::testing::TestWithParam<MergeCase> {};

TEST_P(MergeSettingsTest, PutsEachSettingWhereTheDefinitionIsReadFrom) {
  // Comparing the whole text also shows that names, comments and untouched items come through
  // unchanged.
  EXPECT_EQ(MergeSettings(GetParam().definition, GetParam().settings), GetParam().merged);
}

INSTANTIATE_TEST_SUITE_P(Definitions, MergeSettingsTest, ::testing::ValuesIn(MergeCases()),
                         [](const ::testing::TestParamInfo<MergeCase>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace snv::fx
