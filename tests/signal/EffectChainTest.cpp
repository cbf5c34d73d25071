/*
 * Drives an EffectManager with texts, formats and samples, and compares what comes out with exact
 * numbers or printed settings. A definition such as "GA=1:-6;" builds the chain, while a text of
 * "$" items changes the chain that is there. The order of SetFormat and ApplyText matters, so some
 * tests give the text first and expect the chain to work once the format arrives. The processing
 * switch and the effects' history live on between calls, which several tests prove by where a
 * delayed impulse turns up.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "engine/signal/effects/ChorusEffect.h"
#include "engine/signal/effects/DelayEffect.h"
#include "engine/signal/effects/GainEffect.h"
#include "engine/signal/effects/PhaserEffect.h"
#include "tests/signal/EffectTestSupport.h"

// The effect manager: which chain a definition builds, what settings texts
// change, the processing switch, the conversion at the head of the chain,
// the printed settings and a new audio format.

namespace snv {
namespace {

using effecttest::Chain;
using effecttest::EffectAt;
using effecttest::Impulse;
using effecttest::Through;
using effecttest::Samples;

// Returns an empty list both for no chain and for a chain without effects, so a test that must
// tell them apart checks Chain() first.
std::vector<std::string> Keys(const EffectManager& manager) {
  std::vector<std::string> keys;
  if (manager.Chain() == nullptr) return keys;
  for (size_t i = 0; i < manager.Chain()->EffectCount(); ++i) keys.push_back(manager.Chain()->Effect(i).Key());
  return keys;
}

struct BuildCase {
  const char* name;
  const char* definition;
  std::vector<std::string> keys;
};

// GoogleTest finds PrintTo through the struct's namespace and uses it in failure messages; without
// it the parameter would be printed as raw bytes.
void PrintTo(const BuildCase& c, std::ostream* out) { *out << c.name; }

std::vector<BuildCase> BuildCases() {
  // A key is searched for anywhere in the text before '=' or ':', trying the keys in a fixed order
  // with CH ahead of GA: "GACH" is therefore a chorus although GA stands first. Items that match
  // nothing are skipped, but even a definition without a single usable item gives a chain, only an
  // empty one. In the last case the chain is full before BA is reached, so BA is dropped.
  return {
      {"ItemsInTheirOrder", "{Hall:RV=1:20,0.9,0.1,0.5,0.2;}GA=1:-3;", {"RV", "GA"}},
      {"EveryKind", "CH=1;RV=1;GA=1;SH=1;EQ=1;DL=1;PH=1;BA=1;", {"CH", "RV", "GA", "SH", "EQ", "DL", "PH", "BA"}},
      {"UnknownKeySkippedAndTheNextRead", "XY=1:1,2;GA=1:-6;", {"GA"}},
      {"TwoItemsOfOneKeyMakeTwoEffects", "GA=1:-6;GA=0:-12;", {"GA", "GA"}},
      {"KeyFoundInsideTheKeyText", "xGAx=1:-6;", {"GA"}},
      {"FirstKeyOfTheTestOrderWins", "GACH=1;", {"CH"}},
      {"KeyLongerThanNineCharacters", "SOMETHINGLONGERGA=1:-6;", {"GA"}},
      {"ItemWithoutFlag", "GA:-6;", {"GA"}},
      {"LastItemWithoutSemicolon", "RV=1:10;GA=1:-6", {"RV", "GA"}},
      {"ProcessingSwitchIsNoEffect", "GA=1:-6;$FX=1;", {"GA"}},
      {"EmptyKeysAndItems", "=1:5;;;:3;", {}},
      {"GroupWithoutColon", "{GA=1;", {}},
      {"NoMoreThanSixteenEffects", "GA;GA;GA;GA;GA;GA;GA;GA;GA;GA;GA;GA;GA;GA;GA;GA;GA;GA;BA;",
       std::vector<std::string>(EffectManager::MaxEffects, "GA")},
  };
}

class ChainBuildTest : public ::testing::TestWithParam<BuildCase> {};

// The definition is kept word for word, including the items that built no effect, and building a
// chain switches processing on.
TEST_P(ChainBuildTest, ADefinitionBuildsOneEffectPerKnownItem) {
  auto manager = Chain(GetParam().definition, 22050);
  ASSERT_NE(manager->Chain(), nullptr);
  EXPECT_EQ(Keys(*manager), GetParam().keys);
  EXPECT_TRUE(manager->Processing());
  EXPECT_EQ(manager->Definition(), GetParam().definition);
}

INSTANTIATE_TEST_SUITE_P(Definitions, ChainBuildTest, ::testing::ValuesIn(BuildCases()),
                         [](const ::testing::TestParamInfo<BuildCase>& param) { return std::string(param.param.name); });

// Values are looked up by key, so the second GA finds the first item and takes its flag and its -6
// dB; its own 0 and -12 are never used. The factor is 8192 x 10^(-6 / 20) = 4105.7, cut to 4105,
// and the two effects in a row turn 8192 into 2057.
TEST(EffectChain, TwoItemsOfOneKeyBothReadTheFirstItemsValues) {
  auto manager = Chain("GA=1:-6;GA=0:-12;", 22050);
  EXPECT_EQ(EffectAt<GainEffect>(*manager, 0).Factor(), 4105);
  EXPECT_EQ(EffectAt<GainEffect>(*manager, 1).Factor(), 4105);
  EXPECT_TRUE(manager->Chain()->Effect(1).Enabled());
  // 8192 lowered twice by 6 dB.
  EXPECT_EQ(Through(*manager, {8192}), Samples{(4105 * 4105) >> 13});
}

// Without a chain there is no conversion either: -32768 comes back as it is, even with processing
// on.
TEST(EffectChain, ASettingsTextWithoutAChainOnlySwitchesProcessing) {
  EffectManager manager;
  manager.SetFormat(16, 22050, 1);
  manager.ApplyText("$FX=1;$GA=0;$Vol=3;");
  EXPECT_EQ(manager.Chain(), nullptr);
  EXPECT_TRUE(manager.Processing());
  EXPECT_EQ(manager.Definition(), "");
  EXPECT_EQ(Through(manager, {-32768, 5}), (Samples{-32768, 5}));
  manager.ApplyText("$FX=0;");
  EXPECT_FALSE(manager.Processing());
}

TEST(EffectChain, ProcessingOffLeavesSamplesUntouchedAndOnAgainKeepsTheHistory) {
  // 10 ms at 10000 Hz: an echo 100 frames later.
  auto manager = Chain("DL=1:10,1,0;", 10000);
  Samples first = Through(*manager, Impulse(50, 1000));
  EXPECT_EQ(first, Impulse(50, 1000));

  manager->ApplyText("$FX=0;");
  // Had these three samples moved the delay line on, the echo below would come at frame 47 instead
  // of 50.
  EXPECT_EQ(Through(*manager, {-32768, 5, 32767}), (Samples{-32768, 5, 32767})) << "not even clamped";

  manager->ApplyText("$FX=1;");
  // The chain stood still while it was off: the echo is 50 frames away.
  EXPECT_EQ(Through(*manager, Impulse(100, 0)), Impulse(100, 1000, 50));
}

struct ClampCase {
  const char* name;
  uint32_t bits;
  uint32_t channels;
  Samples in;
  Samples out;
};

void PrintTo(const ClampCase& c, std::ostream* out) { *out << c.name; }

std::vector<ClampCase> ClampCases() {
  return {
      {"Minus32768Becomes32767", 16, 1, {-32768, -32767, 0, 32767}, {-32767, -32767, 0, 32767}},
      {"StereoBothChannels", 16, 2, {-32768, 32767, 1, -32768}, {-32767, 32767, 1, -32767}},
      {"EightBitKeepsItsRange", 8, 1, {0, 127, 128, 255}, {0, 127, 128, 255}},
      {"EightBitStereo", 8, 2, {0, 255, 128, 1}, {0, 255, 128, 1}},
  };
}

class ChainWithoutEffectsTest : public ::testing::TestWithParam<ClampCase> {};

// The unknown key XY gives a chain with no effects, which leaves just the conversion at its head.
// That step makes the 16-bit range symmetric, so -32768 becomes -32767; 8-bit samples, centred on
// 128, keep both of their ends.
TEST_P(ChainWithoutEffectsTest, OnlyConvertsAndClamps) {
  auto manager = Chain("XY=1:1,2;", 22050, GetParam().channels, GetParam().bits);
  ASSERT_NE(manager->Chain(), nullptr);
  EXPECT_EQ(Through(*manager, GetParam().in), GetParam().out);
}

INSTANTIATE_TEST_SUITE_P(Formats, ChainWithoutEffectsTest, ::testing::ValuesIn(ClampCases()),
                         [](const ::testing::TestParamInfo<ClampCase>& param) { return std::string(param.param.name); });

TEST(EffectChain, EightBitAudioIsWorkedAroundItsCentre) {
  auto manager = Chain("GA=1:-6;", 22050, 1, 8);
  // +100, silence and -100 around 128: (100 × 4105) >> 13 = 50, and -51
  // for -100 (the shift rounds down).
  EXPECT_EQ(Through(*manager, {228, 128, 28}), (Samples{178, 128, 77}));
}

struct FormatCase {
  const char* name;
  uint32_t bits;
  uint32_t rate;
  uint32_t channels;
};

void PrintTo(const FormatCase& c, std::ostream* out) { *out << c.name; }

class UnworkableFormatTest : public ::testing::TestWithParam<FormatCase> {};

// The first two bytes are -32768 as a little-endian 16-bit sample, which the head of a working
// chain would change to -32767, and the seventh byte is half a sample. Equal bytes thus show that
// nothing ran at all. TailDone must hold too, although the definition has a reverberation, or a
// caller waiting for its tail would never finish.
TEST_P(UnworkableFormatTest, AudioPassesUnchanged) {
  EffectManager manager;
  manager.SetFormat(GetParam().bits, GetParam().rate, GetParam().channels);
  manager.ApplyText("GA=1:-20;RV=1:10,1,0,0.9,1;");
  std::vector<uint8_t> pcm = {0x00, 0x80, 0x34, 0x12, 0xFF, 0x7F, 0x01};
  std::vector<uint8_t> before = pcm;
  manager.ProcessPcm(pcm.data(), static_cast<uint32_t>(pcm.size()));
  EXPECT_EQ(pcm, before);
  EXPECT_TRUE(manager.TailDone());
}

INSTANTIATE_TEST_SUITE_P(Formats, UnworkableFormatTest,
                         ::testing::Values(FormatCase{"BeforeAnyFormat", 0, 0, 1}, FormatCase{"TwentyFourBit", 24, 22050, 1},
                                           FormatCase{"ThreeChannels", 16, 22050, 3},
                                           FormatCase{"RateBelowTheLines", 16, 999, 1},
                                           FormatCase{"RateAboveTheLines", 16, 192001, 2}),
                         [](const ::testing::TestParamInfo<FormatCase>& param) { return std::string(param.param.name); });

TEST(EffectChain, AChainBuiltBeforeTheFirstFormatIsRebuiltWithIt) {
  EffectManager manager;
  manager.ApplyText("GA=1:$Vol=-6;");
  EXPECT_EQ(Through(manager, {}), Samples{});
  manager.SetFormat(16, 22050, 1);
  EXPECT_TRUE(manager.Processing());
  EXPECT_EQ(Through(manager, {8192}), Samples{4105});
}

TEST(EffectChain, ANewRateKeepsChangedValuesAtTheirPrintedPrecision) {
  auto manager = Chain("{Wide:CH=1:$Delay=10(ms),2,1,0.5,0;}GA=1:$Vol=-6;", 22050);
  manager->ApplyText("$Delay=12.34;$GA=0;");
  manager->SetFormat(16, 44100, 1);
  EXPECT_EQ(manager->Definition(), "{Wide:CH=1:$Delay=12.3(ms),2,1,0.5,0;}GA=0:$Vol=-6.00;");
  EXPECT_EQ(manager->CurrentSettings(), "CH=1;$Delay=12.3;GA=0;$Vol=-6.00;");
  EXPECT_EQ(manager->Chain()->Format().rate, 44100u);
  EXPECT_FALSE(manager->Chain()->Effect(1).Enabled());
}

// Before a format is known only the flag is changed in the definition: 12 stays "12" and is not
// reprinted as 12.0. The delay is worked out with the rate that arrives: 250 ms x 22050 Hz =
// 5512.5 frames, cut to 5512.
TEST(EffectChain, APresetBeforeTheFirstFormatKeepsItsTimesAndSwitchesWhenTheFormatArrives) {
  EffectManager manager;
  manager.ApplyText("CH=1:$D=12,2,1,0.5,0;DL=1:$T=250,0.5,0;");
  manager.ApplyText("$CH=0;");
  manager.SetFormat(16, 22050, 1);
  EXPECT_EQ(manager.Definition(), "CH=0:$D=12,2,1,0.5,0;DL=1:$T=250,0.5,0;");
  EXPECT_EQ(EffectAt<DelayEffect>(manager, 1).DelaySamples(), 5512u);
  EXPECT_EQ(manager.CurrentSettings(), "CH=0;$D=12.0;DL=1;$T=250;");
}

TEST(EffectChain, ANewFormatKeepsProcessingSwitchedOff) {
  auto manager = Chain("GA=1:-6;", 22050);
  manager->ApplyText("$FX=0;");
  manager->SetFormat(16, 44100, 2);
  EXPECT_NE(manager->Chain(), nullptr);
  EXPECT_FALSE(manager->Processing());
}

// The pointer alone would not prove it, since a new chain could land at the same address. The echo
// does: 60 of its 100 frames have passed, so it comes at frame 40.
TEST(EffectChain, TheSameFormatAgainKeepsTheChainAndItsHistory) {
  auto manager = Chain("DL=1:10,1,0;", 10000);
  Through(*manager, Impulse(60, 1000));
  const IoStage* chain = manager->Chain();
  manager->SetFormat(16, 10000, 1);
  EXPECT_EQ(manager->Chain(), chain);
  EXPECT_EQ(Through(*manager, Impulse(60, 0)), Impulse(60, 1000, 40));
}

// A switch sent before the format is lost when there is no chain; sent after SetFormat, as in
// ASettingsTextWithoutAChainOnlySwitchesProcessing, it holds.
TEST(EffectChain, AFormatWithoutAChainSwitchesProcessingOff) {
  EffectManager manager;
  manager.ApplyText("$FX=1;");
  manager.SetFormat(16, 22050, 1);
  EXPECT_FALSE(manager.Processing());
}

TEST(EffectChain, SettingsSwitchEffectsAndChangeLabelledValuesOfEveryEffectThatHasTheLabel) {
  auto manager = Chain("DL=1:$T=100,0.5,0;CH=1:$T=10,1,1,0,0;GA=1:-6;", 22050);
  manager->ApplyText("$T=20;$GA=0;");
  EXPECT_EQ(EffectAt<DelayEffect>(*manager, 0).DelaySamples(), 441u);
  EXPECT_EQ(manager->CurrentSettings(), "DL=1;$T=20;CH=1;$T=20.0;GA=0;");
  // An unlabelled value is not reached by settings.
  manager->ApplyText("$FX=1;$Vol=-12;");
  // The gain was defined as a bare -6, so no label leads to it and $Vol changes nothing.
  EXPECT_EQ(EffectAt<GainEffect>(*manager, 2).Factor(), 4105);
}

// Factor 8192 is 0 dB, a gain of one. Label returns the name with its '$' and '='.
TEST(EffectChain, LongLabelsAndLongNumbersAreReadWhole) {
  auto manager = Chain("GA=1:$AVeryLongLabelName=-6.00000000000000000000000001;", 22050);
  EXPECT_EQ(EffectAt<GainEffect>(*manager).Factor(), 4105);
  EXPECT_EQ(manager->Chain()->Effect(0).Label(0), "$AVeryLongLabelName=");
  manager->ApplyText("$AVeryLongLabelName=0;");
  EXPECT_EQ(EffectAt<GainEffect>(*manager).Factor(), 8192);
}

struct PrintCase {
  const char* name;
  const char* definition;
  uint32_t rate;
  const char* settings;
};

void PrintTo(const PrintCase& c, std::ostream* out) { *out << c.name; }

// What WriteSettings prints, value by value in each effect's format.
std::vector<PrintCase> PrintCases() {
  // The text shows the value an effect holds, not the one it was given: a chorus frequency of 0
  // prints as 0.1, and the phaser's 0.3 as 0.2999, which is 2457 / 8192. In the equaliser the bare
  // values 3 to 7 take up their places but are not printed, so $h is still the eighth.
  return {
      {"Chorus", "CH=1:$a=12.34,$b=2,$c=0,$d=0.5,$e=0.25;", 22050, "CH=1;$a=12.3;$b=2.0;$c=0.1;$d=0.500;$e=0.250;"},
      {"Delay", "DL=1:$t=1000,$l=0.5,$f=0.25;", 22050, "DL=1;$t=1000;$l=0.5000;$f=0.2500;"},
      {"Gain", "GA=1:$g=-6;", 22050, "GA=1;$g=-6.00;"},
      {"Balance", "BA=0:$b=-0.5;", 22050, "BA=0;$b=-0.5000;"},
      {"Phaser", "PH=1:$m=0.5,$w=1,$f=0,$fb=0.3;", 22050, "PH=1;$m=0.5000;$w=1.0000;$f=0.1000;$fb=0.2999;"},
      {"Equaliser", "EQ=1:$a=1,$b=-2,3,4,5,6,7,$h=-8;", 22050, "EQ=1;$a=1.0000;$b=-2.0000;$h=-8.0000;"},
      {"Shelving", "SH=1:$bass=3,$treble=-3;", 22050, "SH=1;$bass=3.0000;$treble=-3.0000;"},
      {"Reverberation", "RV=1:$p=20,$bw=0.9995,$d=0.0005,$dc=0.5,$m=0.25;", 44100,
       "RV=1;$p=20;$bw=0.999;$d=0.001;$dc=0.500;$m=0.250;"},
      {"UnlabelledValuesAreNotWritten", "GA=0:-6;", 22050, "GA=0;"},
  };
}

class WriteSettingsTest : public ::testing::TestWithParam<PrintCase> {};

TEST_P(WriteSettingsTest, PrintsTheFlagAndEveryLabelledValue) {
  EXPECT_EQ(Chain(GetParam().definition, GetParam().rate)->CurrentSettings(), GetParam().settings);
}

INSTANTIATE_TEST_SUITE_P(Effects, WriteSettingsTest, ::testing::ValuesIn(PrintCases()),
                         [](const ::testing::TestParamInfo<PrintCase>& param) { return std::string(param.param.name); });

// Values beyond what an effect holds are limited to it.
std::vector<PrintCase> LimitCases() {
  // Values are given labels here because only labelled ones are printed and can be checked.
  // Feedback is held to 0.99 in size, since at 1 or more the echoes would not die away.
  return {
      {"ChorusDelayBeyondTheLine", "CH=1:$a=100,$b=-3;", 22050, "CH=1;$a=80.0;$b=0.0;"},
      {"ChorusFrequencyBelowTheSlowest", "CH=1:1,1,$f=-1,$m=2,$fb=-5;", 22050, "CH=1;$f=0.1;$m=1.000;$fb=-0.990;"},
      {"DelayOverASecond", "DL=1:$t=5000,$l=9,$f=2;", 22050, "DL=1;$t=1000;$l=4.0000;$f=0.9900;"},
      {"DelayBelowZero", "DL=1:$t=-20;", 22050, "DL=1;$t=0;"},
      {"GainFarBelowSilence", "GA=1:$g=-200;", 22050, "GA=1;$g=-120.00;"},
      {"GainFarAbove", "GA=1:$g=200;", 22050, "GA=1;$g=60.00;"},
      {"BalanceBeyondOneSide", "BA=1:$b=3;", 22050, "BA=1;$b=1.0000;"},
      {"PhaserWidthAndFrequency", "PH=1:0,$w=-1,$f=500;", 22050, "PH=1;$w=0.0000;$f=100.0000;"},
      {"EqualiserGain", "EQ=1:$a=99,$b=-99;", 22050, "EQ=1;$a=40.0000;$b=-40.0000;"},
      {"ReverberationPreDelayAndMix", "RV=1:$p=500,$bw=2,$d=-1,$dc=3,$m=-1;", 22050,
       "RV=1;$p=100;$bw=1.000;$d=0.000;$dc=1.000;$m=0.000;"},
  };
}

class ValueLimitTest : public ::testing::TestWithParam<PrintCase> {};

TEST_P(ValueLimitTest, KeepsEveryValueInsideItsLinesAndTables) {
  EXPECT_EQ(Chain(GetParam().definition, GetParam().rate)->CurrentSettings(), GetParam().settings);
}

INSTANTIATE_TEST_SUITE_P(Effects, ValueLimitTest, ::testing::ValuesIn(LimitCases()),
                         [](const ::testing::TestParamInfo<PrintCase>& param) { return std::string(param.param.name); });

TEST(EffectChain, AnOscillatorAtZeroHertzRunsAtOneTenthOfAHertz) {
  auto manager = Chain("CH=1:10,2,0,0.5,0;PH=1:0.5,1,0,0;", 22050);
  // 22050 / 0.1f is just under ten times the rate.
  EXPECT_EQ(EffectAt<ChorusEffect>(*manager, 0).Lfo().Length(), 10u * 22050 - 1);
  EXPECT_EQ(EffectAt<PhaserEffect>(*manager, 1).Lfo().Length(), 10u * 22050 - 1);
  // The capacity is a full ten seconds at this rate, one entry more than the longest period needs.
  EXPECT_EQ(EffectAt<ChorusEffect>(*manager, 0).Lfo().Capacity(), 10u * 22050);
  // Set to 0 by settings it is held at 0.1 Hz too.
  manager->ApplyText("$FX=1;");
  // At 2 Hz a period has 11025 entries; setting $F to 0 stretches it to 220499.
  auto labelled = Chain("CH=1:10,2,$F=2,0.5,0;", 22050);
  labelled->ApplyText("$F=0;");
  EXPECT_EQ(EffectAt<ChorusEffect>(*labelled).Lfo().Length(), 10u * 22050 - 1);
}

}  // namespace
}  // namespace snv
