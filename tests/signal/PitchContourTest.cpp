/*
 * Checks how tone codes and phrase definitions become start and end frequencies for a list of
 * jobs. ToneTargets turns one code into a frequency and remembers two things between calls, the
 * range factor and the last frequency, so the order of calls matters. RealisePitchContour does
 * this for a whole list: it lays base and top lines over each phrase, sets the targets that codes
 * ask for, and fills the gaps between them.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "engine/framework/Microsegments.h"
#include "engine/signal/PitchContour.h"

namespace snv {
namespace {

namespace tf = tone_field;

// Full intonation leaves the phrase levels unscaled, so expected values follow from the pitch base
// alone.
MSegJob Job(uint16_t duration, uint16_t pitchBase = 1000) {
  MSegJob job;
  job.duration = duration;
  job.pitchBase = pitchBase;
  job.intonation = 100;
  return job;
}

std::vector<IpDefinition> DefaultPhrase() { return {IpDefinition::FromValues(IpDefinition::DefaultValues)}; }

// The first value is the start and is added to each of the others: -30 becomes 20, 80 becomes 130.
TEST(IpDefinitionTest, AllButTheStartAreRelativeToTheStart) {
  IpDefinition d = IpDefinition::FromValues({50, -30, -50, 80, -10, -80, 0, 100});
  EXPECT_EQ(d.start, 50);
  EXPECT_EQ(d.baseStart, 20);
  EXPECT_EQ(d.baseEnd, 0);
  EXPECT_EQ(d.topStart, 130);
  EXPECT_EQ(d.topEnd, 40);
  EXPECT_EQ(d.levelMin, -30);
  EXPECT_EQ(d.levelEnd, 50);
  EXPECT_EQ(d.levelMax, 150);
}

// --- Tone codes.

TEST(ToneTargetsTest, AnUpstepOfTenRaisesTheRangeTo111AndADownstepOfTenLowersItTo99) {
  // An upstep divides the range and a downstep multiplies it: 100 × 100 / (100 - 10) = 111, then
  // 111 × 90 / 100 = 99, rounded down. Steps change only this factor, so no frequency is
  // remembered.
  ToneTargets tones;
  MSegJob job = Job(100);
  IpDefinition phrase;
  ApDefinition accentPhrase;  // 10 and 10
  EXPECT_EQ(tones.Apply(tf::Make(tf::KindUpstep, 0), 0, 0, job, phrase, accentPhrase), 0) << "no frequency";
  EXPECT_EQ(tones.RangeFactor(), 111);
  EXPECT_EQ(tones.Apply(tf::Make(tf::KindDownstep, 0), 0, 0, job, phrase, accentPhrase), 0);
  EXPECT_EQ(tones.RangeFactor(), 99);
  EXPECT_EQ(tones.LastFrequency(), 0);
}

// With 100 percent the divisor 100 - 100 would be zero, so the step must be ignored.
TEST(ToneTargetsTest, AnUpstepOfAHundredPercentLeavesTheRange) {
  ToneTargets tones;
  MSegJob job = Job(100);
  EXPECT_EQ(tones.Apply(tf::Make(tf::KindUpstep, 0), 0, 0, job, IpDefinition{}, ApDefinition{100, 10}), 0);
  EXPECT_EQ(tones.RangeFactor(), 100);
}

// The fields lo and hi are the base and top lines, and a frequency of 0 means no target. An offset
// of 120 doubles the pitch. High adds its value to the top line (110 + 10 = 120, so 2000), Low
// adds it to the base line, and Boundary takes a percentage of the range, so -100 of 0 to 120 is
// -120, giving 500. When both lines are 0, High and Low ignore their value.
struct ToneCase {
  const char* name;
  uint16_t code;
  int lo;
  int hi;
  int frequency;
};

std::ostream& operator<<(std::ostream& out, const ToneCase& c) { return out << c.name; }

// Base 1000 (100 Hz); pitch(1000, 120) = 2000 and pitch(1000, 60) = 1414.
const ToneCase ToneCases[] = {
    {"HighAtTheTopLineWithItsValue", tf::Make(tf::KindHigh, 10), 0, 110, 2000},
    {"HighWithoutLinesIsThePitchBase", tf::Make(tf::KindHigh, 30), 0, 0, 1000},
    {"LowAtTheBaseLineWithItsValue", tf::Make(tf::KindLow, 60), 0, 110, 1414},
    {"LowWithoutLinesIsThePitchBase", tf::Make(tf::KindLow, -20), 0, 0, 1000},
    {"BoundaryIsItsPercentageOfTheRange", tf::Make(tf::KindBoundary, 50), 0, 120, 1414},
    {"NegativeBoundaryGoesBelowTheBaseLine", tf::Make(tf::KindBoundary, -100), 0, 120, 500},
    {"FMinIsTheLowLevel", tf::Make(tf::KindSymbolic, tf::SymbolMin), 0, 0, 840},
    {"FMaxIsTheHighLevel", tf::Make(tf::KindSymbolic, tf::SymbolMax), 0, 0, 2378},
    {"FStartIsTheStartLevel", tf::Make(tf::KindSymbolic, tf::SymbolStart), 0, 0, 1334},
    {"FEndIsTheEndLevel", tf::Make(tf::KindSymbolic, tf::SymbolEnd), 0, 0, 1334},
    {"AnUnknownSymbolGivesNothing", tf::Make(tf::KindSymbolic, 6), 0, 0, 0},
    {"AnUnknownKindGivesNothing", tf::Make(9, 6), 0, 0, 0},
};

class ToneCodeTest : public ::testing::TestWithParam<ToneCase> {};

TEST_P(ToneCodeTest, GivesItsFrequency) {
  const ToneCase& c = GetParam();
  ToneTargets tones;
  MSegJob job = Job(100);
  IpDefinition phrase = IpDefinition::FromValues(IpDefinition::DefaultValues);
  EXPECT_EQ(tones.Apply(c.code, c.lo, c.hi, job, phrase, ApDefinition{}), c.frequency);
  EXPECT_EQ(tones.LastFrequency(), c.frequency) << "a frequency is remembered for F(prev)";
}

INSTANTIATE_TEST_SUITE_P(PitchContour, ToneCodeTest, ::testing::ValuesIn(ToneCases),
                         [](const ::testing::TestParamInfo<ToneCase>& param) { return std::string(param.param.name); });

TEST(ToneTargetsTest, FPrevIsTheLastFrequencyOfAnyKind) {
  ToneTargets tones;
  MSegJob job = Job(100);
  ASSERT_EQ(tones.Apply(tf::Make(tf::KindLow, 60), 0, 110, job, IpDefinition{}, ApDefinition{}), 1414);
  // The pitch base is now 3000, yet the result stays 1414: the frequency itself is remembered, not
  // the offset that led to it.
  EXPECT_EQ(
      tones.Apply(tf::Make(tf::KindSymbolic, tf::SymbolPrev), 0, 0, Job(100, 3000), IpDefinition{}, ApDefinition{}),
      1414);
}

TEST(ToneTargetsTest, LevelsFollowTheIntonation) {
  ToneTargets tones;
  MSegJob job = Job(100);
  // The offset becomes 75, and 1000 × 2^(75 / 120) = 1542.
  job.intonation = 50;  // F(max) = 150 x 50 %
  IpDefinition phrase = IpDefinition::FromValues(IpDefinition::DefaultValues);
  EXPECT_EQ(tones.Apply(tf::Make(tf::KindSymbolic, tf::SymbolMax), 0, 0, job, phrase, ApDefinition{}), 1542);
}

// --- The whole job list.

TEST(PitchContourTest, WithoutDefinitionsTheLinesStayZeroAndTargetsAreThePitchBase) {
  std::vector<MSegJob> jobs = {Job(100, 1200), Job(100, 1200)};
  jobs[0].startTone = tf::Make(tf::KindHigh, 30);
  jobs[0].endTone = tf::Make(tf::KindLow, -20);
  RealisePitchContour(jobs, {}, {});
  for (const MSegJob& job : jobs) {
    EXPECT_EQ(job.base1, 0);
    EXPECT_EQ(job.top1, 0);
    EXPECT_EQ(job.base2, 0);
    EXPECT_EQ(job.top2, 0);
  }
  EXPECT_EQ(jobs[0].f1, 1200);
  EXPECT_EQ(jobs[0].f2, 1200);
}

// Without a phrase there are no lines, but F codes still need levels, so the default definition
// supplies them.
TEST(PitchContourTest, WithoutDefinitionsFCodesReadTheDefaultLevels) {
  std::vector<MSegJob> jobs = {Job(100), Job(100)};
  jobs[1].startTone = tf::Make(tf::KindSymbolic, tf::SymbolMax);
  RealisePitchContour(jobs, {}, {});
  EXPECT_EQ(jobs[0].f1, 1334) << "the request starts at F(start)";
  EXPECT_EQ(jobs[1].f1, 2378);
}

TEST(PitchContourTest, LinesRunByTimeFromTheirStartToTheirEndValues) {
  std::vector<MSegJob> jobs = {Job(100), Job(300), Job(100)};
  // The flagged job is the last of its phrase, so the lines span 100 + 300. A quarter of the way
  // along, the base has fallen from 20 to 15 and the top from 130 to 107.5, which comes out as
  // 108. Each job starts where the one before it ended.
  jobs[1].phraseEnd = 1;
  RealisePitchContour(jobs, DefaultPhrase(), {});
  // Base 20 -> 0 and top 130 -> 40 over 400 (0.1 ms).
  EXPECT_EQ(jobs[0].base1, 20);
  EXPECT_EQ(jobs[0].top1, 130);
  EXPECT_EQ(jobs[0].base2, 15);
  EXPECT_EQ(jobs[0].top2, 108);
  EXPECT_EQ(jobs[1].base1, 15);
  EXPECT_EQ(jobs[1].top1, 108);
  EXPECT_EQ(jobs[1].base2, 0);
  EXPECT_EQ(jobs[1].top2, 40);
  EXPECT_EQ(jobs[2].base1, 0) << "after the last phrase end";
  EXPECT_EQ(jobs[2].top2, 0);
}

// The phrase lasts 0 in total, so there is no time to divide by, and the lines must be left at
// zero.
TEST(PitchContourTest, APhraseOfZeroDurationsKeepsZeroLines) {
  std::vector<MSegJob> jobs = {Job(0), Job(0)};
  jobs[1].phraseEnd = 1;
  RealisePitchContour(jobs, DefaultPhrase(), {});
  for (const MSegJob& job : jobs) {
    EXPECT_EQ(job.base1, 0);
    EXPECT_EQ(job.top1, 0);
    EXPECT_EQ(job.base2, 0);
    EXPECT_EQ(job.top2, 0);
  }
}

TEST(PitchContourTest, EachPhraseTakesTheNextDefinition) {
  std::vector<MSegJob> jobs = {Job(100), Job(100)};
  // Both jobs end a phrase, so each is a phrase of its own and uses up one definition, in order.
  jobs[0].phraseEnd = jobs[1].phraseEnd = 1;
  std::vector<IpDefinition> phrases = {IpDefinition::FromValues({0, 10, 10, 20, 20, 0, 0, 0}),
                                       IpDefinition::FromValues({0, -10, -10, 30, 30, 0, 0, 0})};
  RealisePitchContour(jobs, phrases, {});
  EXPECT_EQ(jobs[0].base1, 10);
  EXPECT_EQ(jobs[0].top2, 20);
  EXPECT_EQ(jobs[1].base1, -10);
  EXPECT_EQ(jobs[1].top2, 30);
}

TEST(PitchContourTest, AnUpstepWidensTheRangeOfTheNextHighTarget) {
  std::vector<MSegJob> jobs = {Job(100), Job(100)};
  // The step has to be applied before the start tone of the same job for the wider range to show
  // in f1.
  jobs[0].stepCode = tf::Make(tf::KindUpstep, 0);
  jobs[0].startTone = tf::Make(tf::KindHigh, 0);
  jobs[1].phraseEnd = 1;
  RealisePitchContour(jobs, {IpDefinition::FromValues({0, 20, 20, 130, 130, 0, 0, 0})}, {});
  // Lines 20 and 130: 20 + 110 x 111 / 100 = 142.
  EXPECT_EQ(jobs[0].f1, 2270);
}

// Only the outer two targets are given: 1000 at time 0 and 2000 at time 1000. The jobs end at 100,
// 300, 600 and 1000, so the line passes 1100, 1300 and 1600, and each f2 equals the next f1.
TEST(PitchContourTest, AListWithOneEndTargetIsFilledByAStraightLineInTime) {
  std::vector<MSegJob> jobs = {Job(100, 1000), Job(200), Job(300), Job(400, 2000)};
  jobs[0].startTone = tf::Make(tf::KindLow, 0);
  jobs[3].endTone = tf::Make(tf::KindLow, 0);
  RealisePitchContour(jobs, {}, {});
  std::vector<int> f1, f2;
  for (const MSegJob& job : jobs) {
    f1.push_back(job.f1);
    f2.push_back(job.f2);
  }
  EXPECT_EQ(f1, (std::vector<int>{1000, 1100, 1300, 1600}));
  EXPECT_EQ(f2, (std::vector<int>{1100, 1300, 1600, 2000}));
}

TEST(PitchContourTest, APitchChangeEndsThePreviousJobAtTheLastFrequency) {
  std::vector<MSegJob> jobs = {Job(100, 1000), Job(100, 2000)};
  jobs[0].startTone = tf::Make(tf::KindLow, 0);
  // A pitch change breaks the line: the job before it holds its last frequency instead of gliding
  // to the new target.
  jobs[1].pitchChange = 1;
  RealisePitchContour(jobs, {}, {});
  EXPECT_EQ(jobs[0].f2, 1000);
  EXPECT_EQ(jobs[1].f1, 2669) << "F(start) at the new pitch base";
}

// With no tones at all, F(start) still gives the list a beginning, and the end falls back to that
// same frequency.
TEST(PitchContourTest, TheLastJobHoldsItsStartFrequencyWhenNothingEndsIt) {
  std::vector<MSegJob> jobs = {Job(100), Job(100)};
  RealisePitchContour(jobs, {}, {});
  EXPECT_EQ(jobs[1].f1, 1334);
  EXPECT_EQ(jobs[1].f2, 1334);
}

// The phrase end acts as a target at the last frequency, so nothing glides across the boundary.
// Job 2 has no definition left and starts from the default levels.
TEST(PitchContourTest, APhraseEndWithoutTargetEndsAtTheLastFrequency) {
  std::vector<MSegJob> jobs = {Job(100), Job(100), Job(100)};
  jobs[0].startTone = tf::Make(tf::KindLow, 60);
  jobs[1].phraseEnd = 1;
  RealisePitchContour(jobs, DefaultPhrase(), {});
  EXPECT_EQ(jobs[1].f2, jobs[0].f1);
  EXPECT_EQ(jobs[2].f1, 1334) << "the next phrase starts at F(start)";
}

}  // namespace
}  // namespace snv
