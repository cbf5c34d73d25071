/*
 * Checks how a pitch period is prepared and how its repetitions are shaped. SetUpPeriod turns two
 * split percentages into a head and a tail inside the period. The caller then fills in repetitions
 * and the pitch and volume ramps, from which RepetitionPitch, RepetitionGain and OutputLength
 * derive their results.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "engine/signal/PcmPeriod.h"

namespace snv {
namespace {

struct SetUpCase {
  // The name becomes part of the test's name, so it may hold only letters and digits.
  const char* name;
  int16_t splitA;
  int16_t splitB;
  uint16_t headEnd;  // for the period [200, 300)
  uint16_t tailStart;
  int16_t headPercent;
  int16_t tailPercent;
  uint16_t splitKind;
};

std::ostream& operator<<(std::ostream& out, const SetUpCase& c) { return out << c.name; }

// A negative percentage counts from the end, so -20 means 80. The smaller point becomes the head:
// -20 and 60 give 60 and 80, marked as swapped. Percentages are kept as they are, but positions
// are clamped: 150 and -250 give -150 and 150, yet 200 and 300.
const SetUpCase SetUpCases[] = {
    {"NegativeFirstCountsFromTheEndAndSwaps", -20, 60, 260, 280, 60, 80, PcmPeriod::SplitsSwapped},
    {"TheReplacementOfZeroAndZero", -10, 20, 220, 290, 20, 90, PcmPeriod::SplitsSwapped},
    {"InOrder", 20, 60, 220, 260, 20, 60, PcmPeriod::SplitsInOrder},
    {"ReversedIsSwapped", 60, 20, 220, 260, 20, 60, PcmPeriod::SplitsSwapped},
    {"BothNegative", -70, -30, 230, 270, 30, 70, PcmPeriod::SplitsInOrder},
    {"EqualPointsCoincide", 30, 30, 230, 230, 30, 30, PcmPeriod::SplitsCoincide},
    {"PercentagesBeyondAHundredStayInThePeriod", 150, -250, 200, 300, -150, 150, PcmPeriod::SplitsSwapped},
};

class PeriodSetUpTest : public ::testing::TestWithParam<SetUpCase> {};

TEST_P(PeriodSetUpTest, SplitsThePeriodAtItsPercentages) {
  const SetUpCase& c = GetParam();
  PcmPeriod period;
  SetUpPeriod(period, 200, 300, false, c.splitA, c.splitB, 0);
  EXPECT_EQ(period.length, 100);
  EXPECT_EQ(period.headEnd, c.headEnd);
  EXPECT_EQ(period.tailStart, c.tailStart);
  EXPECT_EQ(period.headPercent, c.headPercent);
  EXPECT_EQ(period.tailPercent, c.tailPercent);
  EXPECT_EQ(period.splitKind, c.splitKind);
  EXPECT_EQ(period.trimStart, 200);
  EXPECT_EQ(period.trimEnd, 300);
  EXPECT_EQ(period.trimmedLength, 100);
  // Repetitions stay 0 until the caller sets them.
  EXPECT_EQ(period.repetitions, 0);
}

INSTANTIATE_TEST_SUITE_P(PcmPeriod, PeriodSetUpTest, ::testing::ValuesIn(SetUpCases),
                         [](const ::testing::TestParamInfo<SetUpCase>& param) {
                           return std::string(param.param.name);
                         });

// The ramp position is r / (repetitions - 1), and a single repetition takes the middle instead of
// dividing by zero. A gain of 16384 is 1.0, so -6 dB gives 8211 and the halfway -3 dB gives 11598.
struct RepetitionCase {
  const char* name;
  int repetitions;
  int r;
  int pitch;
  int32_t gain;
};

std::ostream& operator<<(std::ostream& out, const RepetitionCase& c) { return out << c.name; }

// Pitch 1000 -> 2000 and volume 0 -> -60 (0.1 dB) over the repetitions.
const RepetitionCase RepetitionCases[] = {
    {"OneRepetitionTakesTheMiddle", 1, 0, 1500, 11598},
    {"FirstOfThreeStartsTheRamp", 3, 0, 1000, 16384},
    {"SecondOfThreeIsHalfWay", 3, 1, 1500, 11598},
    {"LastOfThreeEndsTheRamp", 3, 2, 2000, 8211},
};

class RepetitionTest : public ::testing::TestWithParam<RepetitionCase> {};

TEST_P(RepetitionTest, PitchAndGainFollowTheRamps) {
  const RepetitionCase& c = GetParam();
  PcmPeriod period;
  period.repetitions = static_cast<uint16_t>(c.repetitions);
  period.pitchStart = 1000;
  period.pitchEnd = 2000;
  period.volumeStart = 0;
  period.volumeEnd = -60;
  EXPECT_EQ(RepetitionPitch(period, c.r), c.pitch);
  EXPECT_EQ(RepetitionGain(period, 0, c.r), c.gain);
}

INSTANTIATE_TEST_SUITE_P(PcmPeriod, RepetitionTest, ::testing::ValuesIn(RepetitionCases),
                         [](const ::testing::TestParamInfo<RepetitionCase>& param) {
                           return std::string(param.param.name);
                         });

// The offset is added to the volume before conversion: -100 + 100 = 0, hence a gain of exactly
// 1.0.
TEST(PcmPeriodTest, TheGainOffsetShiftsBothEndsOfTheVolume) {
  PcmPeriod period;
  period.repetitions = 1;
  period.volumeStart = period.volumeEnd = -100;
  EXPECT_EQ(RepetitionGain(period, 100, 0), 16384);
}

// Each voiced repetition lasts rate / pitch samples, rounded down: the middle one, at 150 Hz,
// gives 10000 / 150 = 66. The other cases keep the natural 100 samples three times.
TEST(PcmPeriodTest, OutputLengthCountsTargetPeriodsExceptAtTheEdges) {
  PcmPeriod period;
  SetUpPeriod(period, 0, 100, false, -20, 60, 0);
  period.repetitions = 3;
  period.pitchStart = 1000;  // 100 Hz at 10 kHz: 100 samples
  period.pitchEnd = 2000;    // 200 Hz: 50 samples
  EXPECT_EQ(OutputLength(period, false, 10000), 100u + 66u + 50u);
  EXPECT_EQ(OutputLength(period, true, 10000), 300u) << "unvoiced keeps its periods";
  period.isEdge = true;
  EXPECT_EQ(OutputLength(period, false, 10000), 300u);
  period.isEdge = false;
  period.pitchStart = period.pitchEnd = 0;
  EXPECT_EQ(OutputLength(period, false, 10000), 300u) << "pitch 0 keeps the natural period";
}

}  // namespace
}  // namespace snv
