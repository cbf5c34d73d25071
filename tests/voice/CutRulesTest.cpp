/*
 * Checks the steps that turn synthesised speech into half units. The cut tests speak a phone
 * string through the shared source, segment it, and hold the boundaries, centres and cuts against
 * the samples themselves. The level test uses made-up units whose levels are known exactly. The
 * last two tests go through the units of the whole build and limit the share that joins badly or
 * is off its phone's level.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "tests/voice/VoiceSource.h"
#include "voices/german/acoustics/LevelNormaliser.h"
#include "voices/german/acoustics/Segmentation.h"
#include "voices/german/acoustics/SignalMeasures.h"
#include "voices/german/acoustics/UnitCutter.h"

namespace german {
namespace {

// The phones hold sample positions in the utterance, so the two are kept together.
struct Spoken {
  Utterance utterance;
  std::vector<SegmentedPhone> phones;
};

Spoken Say(const char* input) {
  Spoken s{test::Source().Speak(input), {}};
  s.phones = Segment(s.utterance, test::Phones());
  return s;
}

// Returns the first phone with the code; a phone that occurs twice, such as the vowel of "aba", is
// better taken by its index.
const SegmentedPhone& PhoneOf(const Spoken& s, uint8_t code) {
  for (const SegmentedPhone& p : s.phones)
    if (p.code == code) return p;
  throw std::runtime_error("no such phone");
}

TEST(CutRules, AnUnvoicedStopBeginsAtItsClosure) {
  Spoken s = Say("[[_:|'a|t|a|_:]]");
  const SegmentedPhone& t = PhoneOf(s, 't');
  // This also keeps the loop below from passing on an empty closure.
  ASSERT_LT(t.start + 200, t.event) << "moved back from the burst by a closure";
  for (uint32_t i = t.start; i < t.event; ++i)
    ASSERT_EQ(s.utterance.sources[i], SampleSource::Silence) << "closure sample " << i;
  EXPECT_EQ(s.utterance.sources[t.start - 1], SampleSource::Voiced) << "the vowel ends where the closure begins";
  EXPECT_GT(t.centre, t.start);
  EXPECT_LT(t.centre, t.event) << "the centre lies in the closure";
}

TEST(CutRules, AVoicedStopKeepsItsVoiceBarAsClosure) {
  Spoken s = Say("[[_:|'a|b|a|_:]]");
  const SegmentedPhone& a = s.phones[1];
  const SegmentedPhone& b = PhoneOf(s, 'b');
  // The margin of 300 samples keeps the window measured below inside the closure.
  ASSERT_GT(b.closureEnd, b.start + 300);
  double vowel = Rms(s.utterance.samples, a.start, a.end);
  double closure = Rms(s.utterance.samples, b.closureEnd - 300, b.closureEnd);
  // A ratio of 0.3 is about 10 dB below the vowel.
  EXPECT_LT(closure, 0.3 * vowel);
  EXPECT_GT(b.centre, b.start);
  EXPECT_LT(b.centre, b.closureEnd);
}

// A vowel-nasal join lies where the spectrum turns: the period before it
// is nearer the spectrum of the phone before's centre, the one after
// nearer that of the phone after's, for both joins of "ana".
TEST(CutRules, AVowelNasalJoinLiesWhereTheSpectrumTurns) {
  Spoken s = Say("[[_:|t|'a|n|a|_:]]");
  const auto& starts = s.utterance.periodStarts;
  const auto& x = s.utterance.samples;
  auto periodAt = [&](uint32_t sample) {
    // Gives the period that holds the sample: with starts 0, 100 and 200, sample 100 gives upper
    // bound 2 and so period 1. The sample must not lie before the first start, or the subtraction
    // wraps.
    return static_cast<size_t>(std::upper_bound(starts.begin(), starts.end(), sample) - starts.begin()) - 1;
  };
  // The shape of the spectrum: the library fades a vowel's level before a
  // nasal, which says nothing about where the nasal begins.
  auto spectrum = [&](size_t k) {
    // Period k ends where the next one starts, so k + 1 must be a valid index.
    std::vector<double> db = HarmonicSpectrumDb(x, starts[k], starts[k + 1], 24);
    double mean = 0;
    for (double v : db) mean += v / static_cast<double>(db.size());
    for (double& v : db) v -= mean;
    return db;
  };
  // The phones are pause, t, a, n, a, pause, so i takes 2 and 3: the joins a-n and n-a.
  for (size_t i = 2; i + 1 < s.phones.size() - 1; ++i) {
    const SegmentedPhone& left = s.phones[i];
    const SegmentedPhone& right = s.phones[i + 1];
    auto k = static_cast<size_t>(std::find(starts.begin(), starts.end(), right.start) - starts.begin());
    // A start that is not found gives k equal to the size and fails here; the check also
    // guarantees that the period after the join has an end.
    ASSERT_LT(k + 1, starts.size()) << "the join is on a period start";
    auto leftCentre = spectrum(periodAt(left.centre));
    auto rightCentre = spectrum(periodAt(right.centre));
    auto before = spectrum(k - 1);
    auto after = spectrum(k);
    EXPECT_LT(Distance(before, leftCentre), Distance(before, rightCentre)) << "join " << i;
    EXPECT_LT(Distance(after, rightCentre), Distance(after, leftCentre)) << "join " << i;
    std::printf("join %zu moved %d samples from the event\n", i,
                static_cast<int>(right.start) - static_cast<int>(right.event));
  }
}

TEST(CutRules, HalvesOfAVowelFricativePairGetTheirKinds) {
  Spoken s = Say("[[_:|t|'a|s|a|_:]]");
  // The index 2 picks the a of the context, so the pair is a-s.
  auto at = FindPair(s.phones, {0x7F, 't', 'a', 's', 'a', 0x7F}, 2);
  ASSERT_TRUE(at.has_value());
  PairUnits pair = CutPair(s.utterance, s.phones, *at);
  const HalfUnit& vowelHalf = pair.first;
  const HalfUnit& fricativeHalf = pair.second;
  EXPECT_EQ(vowelHalf.kind, UnitKind::Voiced);
  EXPECT_EQ(fricativeHalf.kind, UnitKind::Unvoiced);
  EXPECT_TRUE(fricativeHalf.marks.empty());
  // Stops the test before front() could be called on an empty list.
  ASSERT_GT(vowelHalf.marks.size(), 3u);
  EXPECT_EQ(vowelHalf.marks.front(), 1u) << "cut one sample before a period start";
  EXPECT_TRUE(std::is_sorted(vowelHalf.marks.begin(), vowelHalf.marks.end()));
  // Shortening keeps the transition: the left half keeps what lies before
  // its end, the right half what lies after its start.
  EXPECT_EQ(vowelHalf.flags & 0xF, FitKeepBefore);
  EXPECT_EQ(vowelHalf.fitAnchor, vowelHalf.samples.size() - 1);
  // The fit mode is in the low four bits of the flags, so other bits are masked out.
  EXPECT_EQ(fricativeHalf.flags & 0xF, FitKeepAfter);
  EXPECT_EQ(fricativeHalf.fitAnchor, 0u);
  // A voiced half is stretched at a period mark, so the anchor must be one of the marks.
  EXPECT_NE(std::find(vowelHalf.marks.begin(), vowelHalf.marks.end(), vowelHalf.stretchAnchor), vowelHalf.marks.end());
  EXPECT_LT(vowelHalf.splitA, vowelHalf.splitB);
}

TEST(CutRules, UnvoicedCutsLieOnUpwardZeroCrossings) {
  Spoken s = Say("[[_:|'a|s|a|_:]]");
  const SegmentedPhone& sPhone = PhoneOf(s, 's');
  CutPoint cut = PlaceCut(s.utterance, sPhone.centre, sPhone.start, sPhone.end);
  EXPECT_FALSE(cut.onPeriod);
  // Negative before the cut and not negative at it: the cut is the first sample after the
  // crossing.
  EXPECT_LT(s.utterance.samples[cut.at - 1], 0);
  EXPECT_GE(s.utterance.samples[cut.at], 0);
}

// The samples alternate between -amplitude and +amplitude, so each has the same magnitude and the
// centre level follows from the amplitude alone.
HalfUnit FlatUnit(uint16_t unitClass, uint8_t left, uint8_t right, int16_t amplitude, size_t n) {
  HalfUnit unit;
  unit.unitClass = unitClass;
  unit.left = left;
  unit.right = right;
  for (size_t i = 0; i < n; ++i) unit.samples.push_back(static_cast<int16_t>(i % 2 ? amplitude : -amplitude));
  unit.centreLevelDb = LevelDb(amplitude);
  return unit;
}

TEST(LevelNormaliser, MatchesCentresAndKeepsBoundariesContinuous) {
  // Neighbouring entries form the pairs a-n, a-m and a-t. The centres of a are 8000, 4000 and
  // 4000, so the median is 4000 and the first unit must drop by half, which is 6.02 dB. Both
  // nasals are at 2000 and need no gain.
  std::vector<HalfUnit> units = {FlatUnit(0, 'a', 'n', 8000, 100), FlatUnit(1, 'a', 'n', 2000, 100),
                                 FlatUnit(0, 'a', 'm', 4000, 100), FlatUnit(1, 'a', 'm', 2000, 100),
                                 FlatUnit(0, 'a', 't', 4000, 100), FlatUnit(1, 'a', 't', 0, 100)};
  LevelReport report = LevelNormaliser(test::Phones()).Normalise(units);
  EXPECT_NEAR(report.referenceDb['a'], LevelDb(4000), 1e-9) << "the median of the three";
  EXPECT_NEAR(units[0].gainStartDb, -6.02, 0.01);
  EXPECT_NEAR(units[0].centreLevelDb, LevelDb(4000), 1e-9);
  EXPECT_NEAR(std::abs(units[0].samples.front()), 4000, 1);
  // The two halves of a pair meet here, so unequal gains would make a step in level.
  EXPECT_DOUBLE_EQ(units[0].gainEndDb, units[1].gainStartDb) << "continuous at the boundary";
  EXPECT_NEAR(units[1].gainEndDb, 0, 1e-9) << "the nasals were at their level";
  EXPECT_DOUBLE_EQ(units[5].gainStartDb, units[5].gainEndDb) << "a closure takes the other phone's";
  EXPECT_EQ(report.clippedSamples, 0u);
}

// Listening proxies over every unit the build cut: units of different
// carriers meet at a phone's centre; the sample step there must stay
// within the steps the two units make themselves (their 99th percentile).
struct UnitEnd {
  int16_t sample;
  double usualStep;
};

// Needs at least two samples. With 200 sorted steps it takes index 198, the second largest. The
// floor of 64 keeps tiny steps in near-silent units from counting as clicks.
double UsualStep(const std::vector<int16_t>& x) {
  std::vector<double> steps;
  for (size_t i = 1; i < x.size(); ++i) steps.push_back(std::abs(x[i] - x[i - 1]));
  std::sort(steps.begin(), steps.end());
  return std::max(steps[steps.size() * 99 / 100], 64.0);
}

TEST(BuiltUnits, JoinAtPhoneCentresWithoutClicks) {
  std::map<uint8_t, std::vector<UnitEnd>> endings, beginnings;
  for (const HalfUnit& unit : test::Built().units) {
    // Very short units give too few steps for a percentile.
    if (unit.samples.size() < 8) continue;
    // A class 1 half ends at the centre of its right phone and a class 0 half begins at the centre
    // of its left one, so the two lists for the same phone hold the ends that can meet.
    if (unit.unitClass == 1) endings[unit.right].push_back({unit.samples.back(), UsualStep(unit.samples)});
    else beginnings[unit.left].push_back({unit.samples.front(), UsualStep(unit.samples)});
  }
  size_t joins = 0, clicks = 0;
  for (const auto& [phone, ends] : endings) {
    const auto& starts = beginnings[phone];
    // Taking every third unit on both sides tries about a ninth of the combinations.
    for (size_t a = 0; a < ends.size(); a += 3)
      for (size_t b = 0; b < starts.size(); b += 3) {
        ++joins;
        if (std::abs(starts[b].sample - ends[a].sample) > std::max(ends[a].usualStep, starts[b].usualStep)) ++clicks;
      }
  }
  std::printf("%zu joins at phone centres, %zu with a step above the units' own\n", joins, clicks);
  EXPECT_GT(joins, 5000u);
  // Whole-number form of the 2 % limit: 6000 joins allow at most 119 clicks.
  EXPECT_LT(clicks * 50, joins) << "more than 2 % of the joins step";
}

TEST(BuiltUnits, HaveOneLevelPerPhoneAtTheCentre) {
  std::map<uint8_t, std::vector<double>> levels;
  for (const HalfUnit& unit : test::Built().units) {
    PhoneClass c = test::Phones().ClassOf(unit.OwnPhone());
    // Stops, pauses and silent centres have no steady level to compare.
    if (HasClosure(c) || c == PhoneClass::Pause || unit.centreLevelDb < LevelNormaliser::SilentDb) continue;
    levels[unit.OwnPhone()].push_back(unit.centreLevelDb);
  }
  size_t units = 0, off = 0;
  for (auto& [code, values] : levels) {
    std::sort(values.begin(), values.end());
    // With an even count this is the upper of the two middle values.
    double median = values[values.size() / 2];
    for (double v : values) {
      ++units;
      if (std::abs(v - median) > 1.0) ++off;
    }
  }
  std::printf("%zu unit centres, %zu more than 1 dB from their phone's level\n", units, off);
  // Less than 2 % may be off; with no units at all the comparison is 0 < 0 and fails.
  EXPECT_LT(off * 50, units);
}

}  // namespace
}  // namespace german
