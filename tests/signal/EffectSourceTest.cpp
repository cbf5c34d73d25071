#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tools/snvfont/EffectSource.h"

// snvfont's form of effect presets: the text over lines, checked as the
// engine reads it, and back from the bytes of a font.

namespace snvfont {
namespace {

// Built from the whole range, so the closing NUL stays in the string and is compared too.
std::string TextOf(const std::vector<uint8_t>& data) { return std::string(data.begin(), data.end()); }

struct SourceCase {
  const char* name;
  const char* source;
  const char* text;  // without the NUL the font adds
};

void PrintTo(const SourceCase& c, std::ostream* out) { *out << c.name; }

std::vector<SourceCase> SourceCases() {
  // Line ends and the blanks that begin a line are dropped, while blanks within a line stay.
  // Letters arrive as UTF-8 and leave as one Windows-1252 byte: C3 B6 becomes F6. In these
  // literals the character after such an escape must not be a hex digit, or C++ would read it as
  // part of the escape.
  return {
      {"OneLine", "GA=1:-6;", "GA=1:-6;"},
      {"LinesJoinedWithoutTheirBlanks", "{Hall:\n  RV=1:20,0.9;\n}\r\nGA=1:$Vol=-3;\n", "{Hall:RV=1:20,0.9;}GA=1:$Vol=-3;"},
      {"BlanksInsideALineStay", "GA=1: $Vol= -3 ;", "GA=1: $Vol= -3 ;"},
      {"ItemWithoutFlag", "GA:-6;", "GA:-6;"},
      {"ItemWithoutValues", "GA=0;", "GA=0;"},
      {"CommentsAnywhere", "(a hall)RV=1:20(ms),0.9(bw);", "(a hall)RV=1:20(ms),0.9(bw);"},
      {"ProcessingSwitch", "GA=1:-6;$FX=0;", "GA=1:-6;$FX=0;"},
      {"Settings", "$Decay=0.8;\n$GA=0;\n$FX=1;", "$Decay=0.8;$GA=0;$FX=1;"},
      {"LatinLettersInLabels", "GA=1:$H\xC3\xB6he=-3;", "GA=1:$H\xF6he=-3;"},
      {"ByteEscapes", "GA=1:$\\x{41}=-3;", "GA=1:$A=-3;"},
  };
}

class EffectSourceTest : public ::testing::TestWithParam<SourceCase> {};

TEST_P(EffectSourceTest, CompilesToTheTextAndANul) {
  std::vector<uint8_t> data = CompileEffectSource(GetParam().source);
  EXPECT_EQ(TextOf(data), std::string(GetParam().text) + '\0');
  // Back to a source that builds the same bytes.
  std::optional<std::string> source = DecompileEffectText(data);
  // Stops here on failure, as the next line reads the optional's value.
  ASSERT_TRUE(source);
  EXPECT_EQ(CompileEffectSource(*source), data) << *source;
}

INSTANTIATE_TEST_SUITE_P(Sources, EffectSourceTest, ::testing::ValuesIn(SourceCases()),
                         [](const ::testing::TestParamInfo<SourceCase>& param) { return std::string(param.param.name); });

struct ErrorCase {
  const char* name;
  const char* source;
  int line;
  const char* message;
};

void PrintTo(const ErrorCase& c, std::ostream* out) { *out << c.name; }

std::vector<ErrorCase> ErrorCases() {
  return {
      {"Empty", "\n  \n", 1, "an effect text is empty"},
      {"UnknownKey", "GA=1:-6;\nXY=1:1,2;", 2, "unknown effect key 'XY' (the keys are CH, RV, GA, SH, EQ, DL, PH, BA)"},
      {"KeyInsideAWord", "xGAx=1:-6;", 1, "unknown effect key 'xGAx' (the keys are CH, RV, GA, SH, EQ, DL, PH, BA)"},
      {"BlankInALabel", "GA=1:$My Vol=-6;", 1, "the label of the gain gain dB is '$' name '=', not '$My Vol=-6'"},
      {"TooManyValues", "GA=1:-6;\nCH=1:10,2,1,0.5,0.3,9;", 2,
       "chorus takes 5 values (delay ms, depth ms, frequency Hz, mix, feedback), not 6"},
      {"NotANumber", "DL=1:250,\nloud;", 1, "the delay level 'loud' is not a number"},
      {"EmptyValue", "DL=1:250,,0.3;", 1, "the delay level '' is not a number"},
      {"LabelWithoutEquals", "GA=1:$Vol-3;", 1, "the label of the gain gain dB is '$' name '=', not '$Vol-3'"},
      {"FlagOtherThanZeroOrOne", "GA=yes:-6;", 1, "the flag after 'GA=' is 0 or 1"},
      {"ValuesWithoutColon", "GA=1,-6;", 1, "the flag after 'GA=' is 0 or 1"},
      {"LastItemNotEnded", "GA=1:-6;\nRV=1:20", 2, "the last item is not ended by ';'"},
      {"OpenGroup", "RV=1:20;\n{Hall RV=1;", 2, "a group needs ':' after its name"},
      {"OpenComment", "RV=1:20(ms;", 1, "a comment is not closed with ')'"},
      {"ProcessingSwitchValue", "GA=1:-6;$FX=on;", 1, "'$FX=' switches with 0 or 1"},
      {"SettingSwitchValue", "$GA=2;", 1, "'$GA=' switches with 0 or 1"},
      {"SettingNotANumber", "$Decay=long;", 1, "'long' is not a number"},
      {"SettingNotEnded", "$Decay=0.5", 1, "a setting is not ended by ';'"},
      {"SettingWithoutName", "$=3;", 1, "a setting is '$' name '=' value, not '$=3'"},
      {"NotWindows1252", "GA=1:$\xE2\x82\xAC\xE2\x9C\x93=1;", 1, "U+2713 has no Windows-1252 byte (write \\x{HH} for a byte)"},
      {"Nul", "GA=1:$\\x{00}=1;", 1, "a NUL would end the text"},
  };
}

class EffectSourceErrorTest : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(EffectSourceErrorTest, NamesTheLineAndTheFault) {
  // Reaching FAIL means the source was accepted. An exception of another type is not caught here
  // and fails the test through GoogleTest.
  try {
    CompileEffectSource(GetParam().source);
    FAIL() << "compiled";
  } catch (const CompileError& error) {
    EXPECT_EQ(error.Line(), GetParam().line);
    EXPECT_EQ(std::string(error.what()), GetParam().message);
  }
}

INSTANTIATE_TEST_SUITE_P(Sources, EffectSourceErrorTest, ::testing::ValuesIn(ErrorCases()),
                         [](const ::testing::TestParamInfo<ErrorCase>& param) { return std::string(param.param.name); });

TEST(EffectSourceLayout, ItemsGoOnLinesOfTheirOwnAndGroupsAreIndented) {
  std::string text = "{Hall:RV=1:$Pre=20(ms),0.9995;}GA=1:$Vol=-3;";
  std::vector<uint8_t> data(text.begin(), text.end());
  // The font's bytes end in a NUL; without it the result would be no source at all, as the case
  // WithoutNul shows.
  data.push_back(0);
  EXPECT_EQ(DecompileEffectText(data), "{Hall:\n  RV=1:$Pre=20(ms),0.9995;\n}\nGA=1:$Vol=-3;");
}

// A break after ';' would put the blank or tab at the start of a line, where compiling drops it,
// and the bytes would no longer match. The text therefore stays on one line.
TEST(EffectSourceLayout, NoLineBreaksWhereABlankWouldBeLost) {
  std::string text = "GA=1:-6; RV=1:20;\tDL=1:5;";
  std::vector<uint8_t> data(text.begin(), text.end());
  data.push_back(0);
  std::optional<std::string> source = DecompileEffectText(data);
  ASSERT_TRUE(source);
  EXPECT_EQ(*source, text);
  EXPECT_EQ(CompileEffectSource(*source), data);
}

struct RawCase {
  const char* name;
  std::vector<uint8_t> data;
};

void PrintTo(const RawCase& c, std::ostream* out) { *out << c.name; }

class NotAnEffectSourceTest : public ::testing::TestWithParam<RawCase> {};

TEST_P(NotAnEffectSourceTest, StaysInHex) { EXPECT_EQ(DecompileEffectText(GetParam().data), std::nullopt); }

// None of these could come out of CompileEffectSource, which ends its text with exactly one NUL
// and refuses an empty text, a NUL inside it and an unknown key. A source made from them could not
// give the same bytes back.
INSTANTIATE_TEST_SUITE_P(
    Payloads, NotAnEffectSourceTest,
    ::testing::Values(RawCase{"WithoutNul", {'G', 'A', '=', '1', ';'}}, RawCase{"NulInside", {'G', 'A', 0, ';', 0}},
                      RawCase{"OnlyNul", {0}}, RawCase{"Empty", {}},
                      RawCase{"UnknownKey", {'X', 'Y', '=', '1', ';', 0}},
                      RawCase{"TwoNulsAtTheEnd", {'G', 'A', '=', '1', ';', 0, 0}}),
    [](const ::testing::TestParamInfo<RawCase>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace snvfont
