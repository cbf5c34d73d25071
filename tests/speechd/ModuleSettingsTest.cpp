/*
 * Checks how SET lines become module settings and how those become SAPI values. Apply takes one
 * key=value line, tells whether it is accepted and stores what it knows; SiteRate, SiteVolume and
 * BaseState then derive their results from the stored levels and language.
 */
#include <gtest/gtest.h>

#include <string>

#include "tools/sd_sonvel/ModuleSettings.h"

namespace sonvel::module {
namespace {

TEST(ModuleSettings, SetLinesAreCheckedAndKept) {
  struct Case {
    const char* line;
    bool accepted;
  };
  const Case cases[] = {
      {"rate=20", true},           {"rate=-100", true},        {"rate=101", false},
      {"pitch=fast", false},       {"volume=", false},         {"pitch_range=-40", true},
      {"punctuation_mode=most", true}, {"punctuation_mode=loud", false}, {"spelling_mode=on", true},
      {"cap_let_recogn=icon", true},   {"voice=female2", true},  {"voice=MALE1", false},
      {"language=de-AT", true},    {"synthesis_voice=Sonvel Anna", true}, {"rate", false},
      {"voice=NULL", true},        {"future_setting=7", true},
  };
  // One object takes all the lines, so the checks below also show that a refused line leaves the
  // earlier value: rate stays -100 after rate=101. An unknown key such as future_setting is
  // accepted.
  ModuleSettings settings;
  for (const Case& c : cases) EXPECT_EQ(settings.Apply(c.line), c.accepted) << c.line;
  EXPECT_EQ(settings.rate, -100);
  EXPECT_EQ(settings.pitch, 0);
  EXPECT_EQ(settings.pitchRange, -40);
  EXPECT_EQ(settings.punctuation, "most");
  EXPECT_TRUE(settings.spelling);
  // The later voice=NULL was accepted but left this value, whereas synthesis_voice=NULL clears its
  // name.
  EXPECT_EQ(settings.voiceType, "female2");
  EXPECT_EQ(settings.language, "de-AT");
  EXPECT_EQ(settings.synthesisVoice, "Sonvel Anna");
  EXPECT_TRUE(settings.Apply("synthesis_voice=NULL"));
  EXPECT_EQ(settings.synthesisVoice, "");
}

// speech-dispatcher's -100..100 onto SAPI's ranges: rate and pitch in
// tenths (to the nearest step), the volume's scale onto 0..100.
TEST(ModuleSettings, LevelsBecomeTheSitesAndTheStatesValues) {
  struct Case {
    int level;
    LONG steps;
    USHORT volume;
  };
  // Steps are level / 10 with halves rounded away from zero: -15 gives -2 and 5 gives 1. Volume is
  // (level + 100) / 2 rounded down: -55 gives 45 / 2 = 22.
  const Case cases[] = {
      {-100, -10, 0}, {-55, -6, 22}, {-15, -2, 42}, {-14, -1, 43}, {0, 0, 50},
      {4, 0, 52},     {5, 1, 52},    {25, 3, 62},   {100, 10, 100},
  };
  for (const Case& c : cases) {
    ModuleSettings settings;
    settings.rate = c.level;
    settings.pitch = c.level;
    settings.pitchRange = c.level;
    settings.volume = c.level;
    EXPECT_EQ(settings.SiteRate(), c.steps) << c.level;
    EXPECT_EQ(settings.SiteVolume(), c.volume) << c.level;
    SPVSTATE state = settings.BaseState();
    EXPECT_EQ(state.PitchAdj.MiddleAdj, c.steps) << c.level;
    EXPECT_EQ(state.PitchAdj.RangeAdj, c.steps) << c.level;
    EXPECT_EQ(state.RateAdj, 0) << c.level;  // the rate goes through the site
    // SiteVolume carries the level, so the state stays at full volume.
    EXPECT_EQ(state.Volume, 100u) << c.level;
  }
}

TEST(ModuleSettings, GermanLanguagesKeepTheirVariantOthersSpeakGerman) {
  struct Case {
    const char* language;
    LANGID id;
  };
  // The German ids share the primary language 0x07, and the bits above it select Germany, Austria
  // or Switzerland. Both - and _ may separate the region, and other languages fall back to 0x407.
  const Case cases[] = {{"de", 0x407}, {"de-AT", 0xC07}, {"de_CH", 0x807}, {"en-US", 0x407}, {"c", 0x407}};
  for (const Case& c : cases) {
    ModuleSettings settings;
    ASSERT_TRUE(settings.Apply(std::string("language=") + c.language));
    EXPECT_EQ(settings.BaseState().LangID, c.id) << c.language;
  }
}

}  // namespace
}  // namespace sonvel::module
