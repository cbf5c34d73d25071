/*
 * Checks how SSML prosody and break attributes become SAPI numbers, and how language tags map to
 * LANGIDs and back. Rate and pitch run as parameterised suites over two tables that share one case
 * type, while volume, breaks and tags keep their cases inside the test. The prosody and break
 * conversions return an optional, so a refused text stays distinct from a valid 0.
 */
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "tools/enginehost/LanguageTags.h"
#include "tools/enginehost/SsmlValues.h"

namespace sonvel::test {
namespace {

struct AdjustmentCase {
  const char* name;
  const char16_t* value;
  LONG current;
  std::optional<LONG> adjustment;
};

// GoogleTest finds this through argument-dependent lookup and prints the case name; without it a
// failure would show the struct as raw bytes.
void PrintTo(const AdjustmentCase& c, std::ostream* out) { *out << c.name; }

// Base 0 throughout: absolute values are counted from it, signed ones from
// the current value.
const AdjustmentCase kRateCases[] = {
    {"XSlowIsHalfSpeed", u"x-slow", 5, -6},   {"FastIsOneAndAHalf", u"fast", 5, 4},
    {"Default", u"default", 5, 0},            {"ShareOfNormal", u"200%", 5, 6},
    {"PlusFiftyPercentOfCurrent", u"+50%", 5, 9}, {"ThreeTimesIsTheTop", u"3", 0, 10},
    {"BeyondTheTopIsCut", u"+900%", 9, 10},    {"MinusHundredPercentIsNothing", u"-100%", 0, std::nullopt},
    {"Word", u"quick", 0, std::nullopt},      {"Hertz", u"100Hz", 0, std::nullopt},
};

// +100% is an octave, 12 semitones, and is cut to 10. Signed semitones move from the current
// value, so +2st at 1 gives 3, and -3.4st rounds to -3.
const AdjustmentCase kPitchCases[] = {
    {"High", u"high", 1, 4},                   {"XLow", u"x-low", 1, -8},
    {"Semitones", u"+2st", 1, 3},              {"NegativeSemitones", u"-3.4st", 0, -3},
    {"OctaveUpIsCut", u"+100%", 0, 10},        {"HertzAboveTheReference", u"220Hz", 5, 10},
    {"HertzRelative", u"-10Hz", 0, -2},        {"UnsignedSemitones", u"2st", 0, std::nullopt},
    {"BareNumber", u"5", 0, std::nullopt},
};

class RateValues : public testing::TestWithParam<AdjustmentCase> {};
TEST_P(RateValues, AsSapiSteps) {
  // The expected steps fit a scale on which ten steps triple the speed: 200% is 10 * log3(2) =
  // 6.3, so 6, and +50% at 5 is 5 + 3.7, so 9.
  EXPECT_EQ(RateAdjustment(GetParam().value, GetParam().current, 0), GetParam().adjustment);
}
// Case names become part of the test names, so they must be unique within a table and free of
// spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Ssml, RateValues, testing::ValuesIn(kRateCases),
                         [](const testing::TestParamInfo<AdjustmentCase>& param) { return std::string(param.param.name); });

class PitchValues : public testing::TestWithParam<AdjustmentCase> {};
TEST_P(PitchValues, AsSemitoneSteps) {
  EXPECT_EQ(PitchAdjustment(GetParam().value, GetParam().current, 0), GetParam().adjustment);
}
INSTANTIATE_TEST_SUITE_P(Ssml, PitchValues, testing::ValuesIn(kPitchCases),
                         [](const testing::TestParamInfo<AdjustmentCase>& param) { return std::string(param.param.name); });

TEST(SsmlVolume, LabelsNumbersDecibelsAndShares) {
  struct Case {
    const char16_t* value;
    ULONG current;
    std::optional<ULONG> level;
  };
  // With a base of 90, an unsigned share counts from the base (50% is 45) and a signed one from
  // the current level (+50% of 40 is 60). -6dB roughly halves 100 to 50. Sums are cut to 0..100:
  // 80 + 30 gives 100.
  const Case cases[] = {
      {u"silent", 80, 0u},   {u"soft", 80, 40u},  {u"x-loud", 10, 100u}, {u"default", 10, 90u},
      {u"35", 80, 35u},      {u"+30", 80, 100u},  {u"-30", 20, 0u},      {u"-6dB", 100, 50u},
      {u"+6dB", 30, 60u},    {u"50%", 80, 45u},   {u"+50%", 40, 60u},    {u"loudly", 50, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(VolumeLevel(c.value, c.current, 90), c.level) << std::string(c.value, c.value + 6);
  }
}

TEST(SsmlBreak, TimeBeforeStrength) {
  // A given time wins over the strength. A number without a unit is refused, while a time too
  // large to hold is cut to kLongestBreakMs.
  EXPECT_EQ(BreakMilliseconds(u"250ms", u"x-strong"), 250u);
  EXPECT_EQ(BreakMilliseconds(u" 2s ", std::nullopt), 2000u);
  EXPECT_EQ(BreakMilliseconds(std::nullopt, u"strong"), 700u);
  EXPECT_EQ(BreakMilliseconds(std::nullopt, std::nullopt), 400u);
  EXPECT_EQ(BreakMilliseconds(u"2", std::nullopt), std::nullopt);
  EXPECT_EQ(BreakMilliseconds(u"99999999999999999999s", std::nullopt), kLongestBreakMs);
  EXPECT_EQ(BreakMilliseconds(std::nullopt, u"loud"), std::nullopt);
}

// Tags are read without regard to case and with either "-" or "_". The mapping does not
// round-trip: 0xC07 comes from "DE_at" but goes back to plain "de".
TEST(LanguageTags, GermanVariantsAndTheirTags) {
  EXPECT_EQ(LanguageIdOfTag("de"), LANGID{0x407});
  EXPECT_EQ(LanguageIdOfTag("DE_at"), LANGID{0xC07});
  EXPECT_EQ(LanguageIdOfTag("de-CH"), LANGID{0x807});
  EXPECT_EQ(LanguageIdOfTag("en-US"), LANGID{0x409});
  EXPECT_EQ(LanguageIdOfTag("c"), std::nullopt);
  EXPECT_EQ(LanguageIdOfTag(""), std::nullopt);
  EXPECT_STREQ(LanguageTagOfId(0x407), "de");
  EXPECT_STREQ(LanguageTagOfId(0xC07), "de");
  EXPECT_STREQ(LanguageTagOfId(0x809), "en-gb");
  EXPECT_STREQ(LanguageTagOfId(0x0401), "");
}

}  // namespace
}  // namespace sonvel::test
