/*
 * Drives RenderPcmSegment from the outside: a test builds a segment of PCM samples cut into
 * periods by marks, sets what it needs of duration, pitch, volume and flags, renders into a
 * collecting sink and compares the blocks that arrive. The renderer also writes into the segment,
 * so repetitions, offsets, trims and the remainder are read from it after the call. Numbered or
 * sine samples let the expected output be written as ranges of the input. The context is made
 * before the sink, which is constructed from it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/framework/Status.h"
#include "engine/signal/SegmentRenderer.h"
#include "tests/signal/RenderFixtures.h"

namespace snv {
namespace {

using signaltest::CollectingSink;
using signaltest::Ints;
using signaltest::Numbered;
using signaltest::Sine;
using signaltest::TestSegment;

// At 10 kHz a duration in 0.1 ms is a count of samples, and a pitch p in
// 0.1 Hz gives periods of 100000 / p samples.
constexpr uint16_t Rate = 10000;

// The division truncates, so the pitch can be slightly low: 70 samples give 1428, and 100000 /
// 1428 is 70 again. The argument must be at least 2, because 100000 for a period of 1 does not fit
// in 16 bits.
uint16_t PitchForPeriod(int samples) { return static_cast<uint16_t>(100000 / samples); }

std::vector<int> Concat(std::vector<int> a, const std::vector<int>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

std::vector<int> Reversed(std::vector<int> v) {
  std::reverse(v.begin(), v.end());
  return v;
}

// Reads what the renderer stored in the segment, so it is meaningful only after a render. A
// dropped period shows up as 0 and keeps its place in the list.
std::vector<int> Repetitions(const RenderSegment& segment) {
  std::vector<int> counts;
  for (const PcmPeriod& period : segment.periods) counts.push_back(period.repetitions);
  return counts;
}

// --- Split points: a repetition of exactly H + Q samples is head then tail.

struct SplitCase {
  // Also becomes part of the generated test name, where GoogleTest accepts only letters, digits
  // and underscores, and each name must be unique within its suite.
  const char* name;
  int16_t splitA;
  int16_t splitB;
  int head;  // samples of the 100-sample period
  int tail;
};

// GoogleTest prints the parameter of a failing case through this operator; without it the output
// would be the raw bytes of the struct.
std::ostream& operator<<(std::ostream& out, const SplitCase& c) { return out << c.name; }

// With periods of 100 samples a percentage is also a sample count. A negative splitA sets the tail
// from the end, so -20 with 60 gives a head of 60 and a tail of 20. Two different positive values
// work in either order: the smaller ends the head and the larger starts the tail, so 20 and 60
// give 20 and 40. The equal pair 30 and 30 yields 50 and 20 instead of its own value.
const SplitCase SplitCases[] = {
    {"MinusTwentyAndSixtySplitAtSixtyAndEightyPercent", -20, 60, 60, 20},
    {"MinusTenAndTwentySplitAtTwentyAndNinetyPercent", -10, 20, 20, 10},
    {"EqualSplitPointsSplitAtFiftyAndEightyPercent", 30, 30, 50, 20},
    {"TwentyAndSixtyInOrder", 20, 60, 20, 40},
    {"SixtyAndTwentyReversed", 60, 20, 20, 40},
};

class SplitPointTest : public ::testing::TestWithParam<SplitCase> {};

// Three periods of 100 samples; the interior one is rebuilt at a pitch whose
// period is exactly head + tail, which takes the shortening path without
// any overlap: the output is the head followed directly by the tail.
TEST_P(SplitPointTest, APeriodOfHeadPlusTailIsTheHeadFollowedByTheTail) {
  const SplitCase& c = GetParam();
  std::vector<int16_t> samples = Numbered(300);
  TestSegment test(samples, {100, 200}, Rate);
  RenderSegment& segment = test.segment;
  int period = c.head + c.tail;
  uint16_t pitch = PitchForPeriod(period);
  // Guards the test's own arithmetic: pitch is an integer, so a case whose period did not survive
  // the round trip would fail here instead of as a puzzling sample mismatch.
  ASSERT_EQ(Rate * 10 / pitch, period);
  segment.splitA = c.splitA;
  segment.splitB = c.splitB;
  segment.pitchStart = segment.pitchEnd = pitch;
  // The two edge periods play unchanged at 100 samples each, which leaves room for exactly one
  // repetition of the rebuilt interior period. For head 60 and tail 20 the target is 280 and the
  // remainder ends at 0.
  segment.targetDuration = static_cast<uint16_t>(200 + period);

  RenderContext context;
  CollectingSink sink(context);

  ASSERT_EQ(RenderPcmSegment(segment, sink, nullptr), 1);

  ASSERT_EQ(sink.blocks.size(), 3u);
  EXPECT_EQ(CollectingSink::Block16(sink.blocks[0]), Ints(samples, 0, 100));
  EXPECT_EQ(CollectingSink::Block16(sink.blocks[1]),
            Concat(Ints(samples, 100, 100 + c.head), Ints(samples, 200 - c.tail, 200)));
  EXPECT_EQ(CollectingSink::Block16(sink.blocks[2]), Ints(samples, 200, 300));
  EXPECT_EQ(segment.remainder, 0);
}

INSTANTIATE_TEST_SUITE_P(SegmentRenderer, SplitPointTest, ::testing::ValuesIn(SplitCases),
                         [](const ::testing::TestParamInfo<SplitCase>& param) {
                           return std::string(param.param.name);
                         });

// Split points given in order and the same ones given in reverse render the
// same, whether the periods are lengthened, shortened with a cross-fade, or
// jittered.
TEST(SegmentRendererTest, InOrderAndReversedSplitPointsRenderAlike) {
  std::vector<int16_t> samples = Sine(1000, 100, 12000);
  std::vector<uint16_t> marks = {100, 200, 300, 400, 500, 600, 700, 800, 900};
  // Against a recorded period of 100 and a head plus tail of 60, the value 40 needs a cross-fade,
  // 70 and 95 are shorter but need none, and 130 and 250 lengthen the period. Roughness then moves
  // the single repetitions around these values.
  for (int period : {40, 70, 95, 130, 250}) {
    std::vector<int> outputs[2];
    for (int order = 0; order < 2; ++order) {
      TestSegment test(samples, marks, Rate);
      test.segment.splitA = order == 0 ? 20 : 60;
      test.segment.splitB = order == 0 ? 60 : 20;
      test.segment.pitchStart = test.segment.pitchEnd = PitchForPeriod(period);
      test.segment.targetDuration = 2000;
      test.segment.roughness = 300;
      // A fresh context for each order gives both renders the same starting state, so a difference
      // in the output can come only from the order of the split points.
      RenderContext context;
      CollectingSink sink(context);

      ASSERT_EQ(RenderPcmSegment(test.segment, sink, nullptr), 1);
      outputs[order] = sink.Samples16();
    }
    // Two empty outputs would compare equal, so the comparison below means something only if there
    // are samples.
    EXPECT_FALSE(outputs[0].empty());
    EXPECT_EQ(outputs[0], outputs[1]) << "period " << period;
  }
}

// --- Plain playing.

TEST(SegmentRendererTest, ASegmentWithoutMarksPlaysForwardsBackwardsForwardsUpToTheTarget) {
  std::vector<int16_t> samples = Numbered(100);
  TestSegment test(samples, {}, Rate);
  test.segment.targetDuration = 250;
  RenderContext context;
  CollectingSink sink(context);

  ASSERT_EQ(RenderPcmSegment(test.segment, sink, nullptr), 1);

  // The 250 samples are 100 forwards, 100 backwards and the first 50 forwards again. Turning round
  // at the ends avoids a jump from the last sample to the first. The stored offsets are one more
  // than the repetitions, because the last one marks the end.
  std::vector<int> forwards = Ints(samples, 0, 100);
  std::vector<int> expected = Concat(Concat(forwards, Reversed(forwards)), Ints(samples, 0, 50));
  EXPECT_EQ(sink.Samples16(), expected);
  EXPECT_EQ(test.segment.periods[0].repetitionOffsets, (std::vector<uint32_t>{0, 100, 200, 250}));
  EXPECT_EQ(test.segment.remainder, 0);
}

TEST(SegmentRendererTest, ASegmentWithoutMarksPlaysOnceWhenTheTargetTakesAllOfIt) {
  std::vector<int16_t> samples = Numbered(100);
  TestSegment test(samples, {}, Rate);
  test.segment.targetDuration = 100;
  RenderContext context;
  CollectingSink sink(context);

  ASSERT_EQ(RenderPcmSegment(test.segment, sink, nullptr), 1);
  EXPECT_EQ(sink.Samples16(), Ints(samples, 0, 100));
}

TEST(SegmentRendererTest, AnEightBitSegmentPlayedBackwardsKeepsItsSampleValues) {
  std::vector<uint8_t> samples(100);
  // Since 37 is odd, the first 256 products modulo 256 all differ, so a misplaced sample is
  // noticed. The values lie on both sides of 128 (0, 37, 74, 111, 148), which also shows up an
  // error in handling unsigned samples.
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<uint8_t>(i * 37 % 256);
  TestSegment test(samples, {}, Rate);
  test.segment.targetDuration = 200;
  RenderContext context;
  CollectingSink sink(context);

  ASSERT_EQ(RenderPcmSegment(test.segment, sink, nullptr), 1);

  std::vector<int> forwards(samples.begin(), samples.end());
  EXPECT_EQ(sink.Samples8(), Concat(forwards, Reversed(forwards)));
}

TEST(SegmentRendererTest, NaturalLengthPlaysEveryPeriodOnceAndLeavesNoRemainder) {
  std::vector<int16_t> samples = Numbered(1000);
  TestSegment test(samples, {150, 300, 420, 600, 777}, 44100);
  test.segment.flags = RenderSegment::NaturalLength;
  // Natural length overrides this target: the renderer replaces 5 with the real duration, 1000
  // samples at 44100 Hz, which is 226 in units of 0.1 ms after truncation.
  test.segment.targetDuration = 5;
  RenderContext context;
  CollectingSink sink(context);

  ASSERT_EQ(RenderPcmSegment(test.segment, sink, nullptr), 1);

  EXPECT_EQ(sink.Samples16(), Ints(samples, 0, 1000));
  EXPECT_EQ(Repetitions(test.segment), (std::vector<int>{1, 1, 1, 1, 1, 1}));
  EXPECT_EQ(test.segment.targetDuration, 1000 * 10000 / 44100);
  EXPECT_EQ(test.segment.remainder, 0);
}

// Edge periods of 300 samples around an interior one of 100; a sine with
// upward zero crossings every 50 samples. The target of 200 samples around
// sample 355 cuts into both edges, which end at zero crossings.
TEST(SegmentRendererTest, ATargetShorterThanTheEdgePeriodsTrimsThemAtUpwardZeroCrossings) {
  std::vector<int16_t> samples = Sine(700, 50, 10000);
  TestSegment test(samples, {300, 400}, Rate);
  test.segment.fitAnchor = 355;
  test.segment.flags = 1;  // window centred on the anchor
  // Half the target on each side of the anchor gives the window from 255 to 455. Its start moves
  // back to the crossing at 250 and its end on to the one at 500, so trimming can only widen the
  // window.
  test.segment.targetDuration = 200;
  RenderContext context;
  CollectingSink sink(context);

  ASSERT_EQ(RenderPcmSegment(test.segment, sink, nullptr), 1);

  const std::vector<PcmPeriod>& periods = test.segment.periods;
  EXPECT_EQ(periods[0].trimStart, 250);  // back from 255
  EXPECT_EQ(periods[0].trimEnd, 300);
  EXPECT_EQ(periods[2].trimStart, 400);
  EXPECT_EQ(periods[2].trimEnd, 500);  // on from 455
  EXPECT_EQ(sink.Samples16(), Ints(samples, 250, 500));
  // The remainder is signed: 250 samples were played for a target of 200, which leaves -50.
  EXPECT_EQ(test.segment.remainder, 200 - 250);
}

TEST(SegmentRendererTest, ATargetInsideOneEdgePeriodKeepsOnlyThatPeriod) {
  std::vector<int16_t> samples = Sine(700, 50, 10000);
  TestSegment test(samples, {300, 400}, Rate);
  test.segment.fitAnchor = 160;
  test.segment.flags = 1;
  // The window runs from 110 to 210, wholly inside the first period of 300 samples. Moving
  // outwards to zero crossings makes it 100 to 250, so 150 samples play and the other two periods
  // get no repetition.
  test.segment.targetDuration = 100;
  RenderContext context;
  CollectingSink sink(context);

  ASSERT_EQ(RenderPcmSegment(test.segment, sink, nullptr), 1);

  EXPECT_EQ(Repetitions(test.segment), (std::vector<int>{1, 0, 0}));
  EXPECT_EQ(sink.Samples16(), Ints(samples, 100, 250));
  EXPECT_EQ(sink.hooks.size(), 3u) << "dropped periods are announced too";
}

// --- Lengthening and smoothing, over periods of 100 samples at the recorded
// pitch, so that every repetition adds 100 samples.

struct WalkCase {
  const char* name;
  size_t periods;
  uint16_t flags;
  uint16_t anchor;  // fitAnchor and stretchAnchor
  uint16_t target;
  std::vector<int> repetitions;
};

std::ostream& operator<<(std::ostream& out, const WalkCase& c) { return out << c.name; }

// Each row of counts adds up to target / 100. In the first, 900 is four repetitions more than the
// natural five, and they go to interior periods only, because the edges are never repeated. Among
// these flags, 0x10 changes the stretch mode and 0x02 the fit mode, while 0x100 smooths after
// shortening and 0x200 after lengthening.
const WalkCase WalkCases[] = {
    // Stretch mode -1 from period 1: 1, 2, 3, then back to 1.
    {"ForwardWalkFromTheStart", 5, 0x00, 0, 900, {1, 3, 2, 2, 1}},
    // Stretch mode 0 from period 2: 2, 1, 3, 2, 1.
    {"AlternatingWalkAroundTheAnchor", 5, 0x10, 250, 1000, {1, 3, 3, 2, 1}},
    // Fit mode -1 keeps the first 500 samples, smoothing moves the gap.
    {"SmoothingAfterShorteningSpreadsTheDroppedPeriods", 7, 0x100, 0, 500, {1, 1, 1, 1, 0, 1, 0}},
    // Fit mode 1 from the end keeps the last 500 samples.
    {"SmoothingAfterShorteningOnTheLeft", 7, 0x102, 699, 500, {0, 1, 0, 1, 1, 1, 1}},
    // Four extra repetitions at 1, 2, 3, 4, then spread to the right.
    {"SmoothingAfterLengtheningSpreadsTheExtraRepetitions", 7, 0x200, 0, 1100, {1, 2, 2, 2, 1, 2, 1}},
};

class WalkTest : public ::testing::TestWithParam<WalkCase> {};

TEST_P(WalkTest, GivesTheRepetitionCounts) {
  const WalkCase& c = GetParam();
  std::vector<uint16_t> marks;
  // Marks are the inner boundaries only, one fewer than the periods: five periods have marks at
  // 100, 200, 300 and 400, and the ends of the sample data close the outer two.
  for (size_t i = 1; i < c.periods; ++i) marks.push_back(static_cast<uint16_t>(100 * i));
  TestSegment test(Numbered(100 * c.periods), marks, Rate);
  test.segment.flags = c.flags;
  // One value serves both anchors, since a case either shortens or lengthens and so depends on
  // just one of them.
  test.segment.fitAnchor = test.segment.stretchAnchor = c.anchor;
  test.segment.targetDuration = c.target;
  RenderContext context;
  CollectingSink sink(context);

  ASSERT_EQ(RenderPcmSegment(test.segment, sink, nullptr), 1);
  EXPECT_EQ(Repetitions(test.segment), c.repetitions);
  EXPECT_EQ(sink.Samples16().size(), c.target);
}

INSTANTIATE_TEST_SUITE_P(SegmentRenderer, WalkTest, ::testing::ValuesIn(WalkCases),
                         [](const ::testing::TestParamInfo<WalkCase>& param) { return std::string(param.param.name); });

// --- Pitch-modified repetitions.

// Ten periods of 100 samples; the interior ones at the pitch of `period`.
struct Voiced {
  // The default target of 800 is less than the 1000 recorded samples, but at a modified pitch what
  // counts is the rebuilt length: at period 50 the ten periods come to 200 + 8 × 50 = 600, so even
  // 800 asks for extra repetitions.
  explicit Voiced(int period, uint16_t target = 800, uint16_t roughness = 0)
      : samples(Sine(1000, 100, 12000)), test(samples, {100, 200, 300, 400, 500, 600, 700, 800, 900}, Rate) {
    test.segment.pitchStart = test.segment.pitchEnd = PitchForPeriod(period);
    test.segment.targetDuration = target;
    test.segment.roughness = roughness;
  }
  int Render() { return RenderPcmSegment(test.segment, sink, nullptr); }
  // Lengths of the repetitions of the interior periods.
  std::vector<uint32_t> RepetitionLengths() const {
    std::vector<uint32_t> lengths;
    // The first and last periods are skipped because they play at their recorded length whatever
    // the pitch. Writing the bounds as i + 1 and r + 1 keeps them correct for an empty list, where
    // size() - 1 would wrap around.
    for (size_t i = 1; i + 1 < test.segment.periods.size(); ++i) {
      const std::vector<uint32_t>& offsets = test.segment.periods[i].repetitionOffsets;
      for (size_t r = 0; r + 1 < offsets.size(); ++r) lengths.push_back(offsets[r + 1] - offsets[r]);
    }
    return lengths;
  }

  // Members are initialised in the order of declaration, not in that of the constructor's list:
  // samples must come before test, and context before sink, as each is used to build the next.
  std::vector<int16_t> samples;
  TestSegment test;
  RenderContext context;
  CollectingSink sink{context};
};

TEST(SegmentRendererTest, ALongerPeriodKeepsTheHeadAndTheTailAndStretchesTheMiddle) {
  // Two edges of 100 and eight interior periods of 250 would make 2200 samples, more than the 1050
  // asked for, so nothing is repeated and block 1 holds a single repetition. The 20 samples
  // between head and tail are stretched to 170.
  Voiced voiced(250, 800 + 250);
  ASSERT_EQ(voiced.Render(), 1);
  // Head 60 % and tail 20 % of every interior period (split points -20, 60).
  std::vector<int> block = CollectingSink::Block16(voiced.sink.blocks[1]);
  ASSERT_EQ(block.size(), 250u);
  EXPECT_EQ(std::vector<int>(block.begin(), block.begin() + 60), Ints(voiced.samples, 100, 160));
  EXPECT_EQ(std::vector<int>(block.end() - 20, block.end()), Ints(voiced.samples, 180, 200));
}

TEST(SegmentRendererTest, AShorterPeriodCrossFadesTheHeadIntoTheTail) {
  Voiced voiced(50);
  ASSERT_EQ(voiced.Render(), 1);
  // P = 50 < H + Q = 80: the head plays alone up to P - Q = 30, the tail
  // alone from min(P, H) = 50 on (here: nowhere).
  std::vector<int> block = CollectingSink::Block16(voiced.sink.blocks[1]);
  // The period may be repeated to reach the target, so its block is a multiple of 50 samples and
  // only the first repetition is examined.
  ASSERT_EQ(block.size() % 50, 0u);
  EXPECT_EQ(std::vector<int>(block.begin(), block.begin() + 30), Ints(voiced.samples, 100, 130));
  for (int i = 30; i < 50; ++i) {
    int head = voiced.samples[100 + i];
    int tail = voiced.samples[180 + i - 30];
    // A weighted mean of two samples lies between them; the margin of 1 allows for integer
    // rounding. At i = 30 the samples mixed are 130 of the head and 180 of the tail.
    EXPECT_GE(block[i], std::min(head, tail) - 1) << i;
    EXPECT_LE(block[i], std::max(head, tail) + 1) << i;
  }
}

TEST(SegmentRendererTest, RoughnessZeroKeepsEveryRepetitionAtTheTargetPeriod) {
  Voiced voiced(80, 3000, 0);
  ASSERT_EQ(voiced.Render(), 1);
  std::vector<uint32_t> lengths = voiced.RepetitionLengths();
  // The edges take 200 of the 3000 samples, and 2800 / 80 makes 35 repetitions. The lower bound
  // keeps the loop below from passing on an almost empty list.
  ASSERT_GT(lengths.size(), 20u);
  for (uint32_t length : lengths) EXPECT_EQ(length, 80u);
}

// Rough voice at 100 Hz: the pitch moves by at most 100 Hz either way, so
// every repetition lies between the periods of 200 Hz and of 10 Hz (the
// lower clamp), and they do not all agree.
TEST(SegmentRendererTest, Roughness1000MovesThePitchByAtMost100Hz) {
  Voiced voiced(100, 6000, 1000);
  ASSERT_EQ(voiced.Render(), 1);
  std::vector<uint32_t> lengths = voiced.RepetitionLengths();
  ASSERT_GT(lengths.size(), 30u);
  for (uint32_t length : lengths) {
    // The bounds are periods for pitches in 0.1 Hz: 100000 / 2000 = 50 samples at 200 Hz and
    // 100000 / 100 = 1000 samples at 10 Hz.
    EXPECT_GE(length, 100000u / 2000);
    EXPECT_LE(length, 100000u / 100);
  }
  EXPECT_NE(*std::min_element(lengths.begin(), lengths.end()), *std::max_element(lengths.begin(), lengths.end()));
}

TEST(SegmentRendererTest, JitteredPitchIsClampedTo10And1600Hz) {
  for (int period : {6, 4}) {  // 1666 Hz and 2500 Hz asked for
    Voiced voiced(period, 3000, 1000);
    ASSERT_EQ(voiced.Render(), 1);
    // The upper clamp of 16000 in 0.1 Hz gives 100000 / 16000 = 6 samples after truncation.
    // Without it, a requested period of 4 would come out shorter than that.
    for (uint32_t length : voiced.RepetitionLengths()) EXPECT_GE(length, 100000u / 16000) << "period " << period;
  }
  Voiced low(1000, 6000, 1000);  // 10 Hz: any downward jitter hits the clamp
  ASSERT_EQ(low.Render(), 1);
  for (uint32_t length : low.RepetitionLengths()) EXPECT_LE(length, 100000u / 100);
}

TEST(SegmentRendererTest, TwoContextsRenderTheSameRoughSegmentAlike) {
  Voiced first(90, 2000, 700);
  Voiced second(90, 2000, 700);
  ASSERT_EQ(first.Render(), 1);
  ASSERT_EQ(first.Render(), 1);  // the same context again, its cursor moved on
  ASSERT_EQ(second.Render(), 1);
  std::vector<int> all = first.sink.Samples16();
  // The sink collects both renders of the first context one after the other, so the second half is
  // the repeat. It has to match a render from a new context: where an earlier render left the
  // cursor must not influence the next one.
  std::vector<int> again(all.begin() + static_cast<std::ptrdiff_t>(all.size() / 2), all.end());
  EXPECT_EQ(again, second.sink.Samples16());
}

// --- Gains.

TEST(SegmentRendererTest, TheVolumeRampsInDecibelsFromRepetitionToRepetition) {
  // Equal samples hide the backwards pass of the second repetition, so only the gain shows in the
  // output.
  TestSegment test(std::vector<int16_t>(10, 1000), {}, Rate);
  test.segment.targetDuration = 30;
  test.segment.volumeStart = 0;
  test.segment.volumeEnd = -60;
  RenderContext context;
  CollectingSink sink(context);

  ASSERT_EQ(RenderPcmSegment(test.segment, sink, nullptr), 1);
  // 0 dB, -3 dB, -6 dB: 16384, 11598 and 8211 sixteen-thousandths.
  std::vector<int> expected(10, 1000);
  // Volumes are in 0.1 dB, so -60 is -6 dB, reached in the third and last repetition. Products are
  // truncated: 1000 × 11598 / 16384 is 707.9 and becomes 707.
  expected.insert(expected.end(), 10, 707);
  expected.insert(expected.end(), 10, 501);
  EXPECT_EQ(sink.Samples16(), expected);
}

TEST(SegmentRendererTest, TheGainOffsetAddsToTheVolumeAndLoudSamplesClamp) {
  TestSegment test(std::vector<int16_t>{1000, -1000, 20000, -20000}, {}, Rate);
  test.segment.targetDuration = 4;
  test.segment.volumeStart = test.segment.volumeEnd = 80;
  test.segment.gainOffset = 40;  // +12 dB in all: x 3.98
  RenderContext context;
  CollectingSink sink(context);

  ASSERT_EQ(RenderPcmSegment(test.segment, sink, nullptr), 1);
  // The scaled value is rounded down, not towards zero, hence 3981 but -3982. Clamping is
  // symmetric: 20000 × 3.98 exceeds the range on both sides and stops at 32767 and -32767.
  EXPECT_EQ(sink.Samples16(), (std::vector<int>{3981, -3982, 32767, -32767}));
}

// --- Output and sink.

TEST(SegmentRendererTest, StereoDuplicatesEverySampleIntoTwoChannels) {
  for (bool eightBit : {false, true}) {
    std::vector<int16_t> samples = Numbered(300);
    std::vector<uint8_t> bytes(300);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i);
    std::vector<uint8_t> outputs[2];
    for (uint16_t stereo = 0; stereo < 2; ++stereo) {
      TestSegment test16(samples, {100, 200}, Rate);
      TestSegment test8(bytes, {100, 200}, Rate);
      RenderSegment& segment = eightBit ? test8.segment : test16.segment;
      segment.stereo = stereo;
      segment.targetDuration = 500;
      RenderContext context;
      CollectingSink sink(context);

      ASSERT_EQ(RenderPcmSegment(segment, sink, nullptr), 1);
      for (const PcmBlock& block : sink.blocks)
        outputs[stereo].insert(outputs[stereo].end(), block.begin(), block.end());
      EXPECT_EQ(segment.remainder, 0) << "stereo counts sample frames";
    }
    size_t width = eightBit ? 1 : 2;
    ASSERT_EQ(outputs[1].size(), 2 * outputs[0].size());
    // The buffers hold bytes, so a mono sample takes width bytes and a stereo frame twice that.
    // For 16 bits, sample 3 at bytes 6 and 7 must appear at 12 and 13 and again at 14 and 15.
    for (size_t i = 0; i < outputs[0].size() / width; ++i) {
      for (size_t b = 0; b < width; ++b) {
        EXPECT_EQ(outputs[1][2 * i * width + b], outputs[0][i * width + b]);
        EXPECT_EQ(outputs[1][(2 * i + 1) * width + b], outputs[0][i * width + b]);
      }
    }
  }
}

TEST(SegmentRendererTest, TheSinkGetsOneBlockPerPeriodWithItsContextAndCanStopTheRender) {
  TestSegment test(Numbered(500), {100, 200, 300, 400}, Rate);
  test.segment.targetDuration = 500;
  RenderContext context;
  CollectingSink sink(context);
  sink.stopAfter = 2;
  int pending = 0;
  // A sink that stops early is not an error: the call still returns 1, and the remainder tells how
  // much is left, here 500 - 200 = 300. The pointer given as context reaches the sink unchanged
  // with each block.
  ASSERT_EQ(RenderPcmSegment(test.segment, sink, &pending), 1);
  EXPECT_EQ(sink.blocks.size(), 2u);
  EXPECT_EQ(sink.firstFlags, (std::vector<bool>{true, false}));
  EXPECT_EQ(sink.contexts, (std::vector<void*>{&pending, &pending}));
  ASSERT_EQ(sink.hooks.size(), 2u);
  EXPECT_TRUE(sink.hooks[0].first);
  EXPECT_FALSE(sink.hooks[1].first);
  EXPECT_EQ(sink.hooks[1].index, 1u);
  EXPECT_EQ(test.segment.remainder, 300);
}

TEST(SegmentRendererTest, TheRemainderIsTheTargetNotReached) {
  // Two edge periods have nothing to repeat: 200 samples of 500 asked for.
  TestSegment test(Numbered(200), {100}, Rate);
  test.segment.targetDuration = 500;
  RenderContext context;
  CollectingSink sink(context);

  ASSERT_EQ(RenderPcmSegment(test.segment, sink, nullptr), 1);
  EXPECT_EQ(sink.Samples16().size(), 200u);
  EXPECT_EQ(test.segment.remainder, 300);
}

TEST(SegmentRendererTest, MarksOutOfOrderMakeEmptyPeriodsInsteadOfRunningBackwards) {
  std::vector<int16_t> samples = Numbered(300);
  // The mark at 100 lies behind the one at 200, so the period between them is empty and the next
  // still starts at 200. The mark at 4000 is cut to the end at 300. The lengths 200, 0, 50, 50 and
  // 0 play each sample once.
  TestSegment test(samples, {200, 100, 250, 4000}, Rate);
  test.segment.flags = RenderSegment::NaturalLength;
  RenderContext context;
  CollectingSink sink(context);

  ASSERT_EQ(RenderPcmSegment(test.segment, sink, nullptr), 1);
  ASSERT_EQ(test.segment.periods.size(), 5u);
  EXPECT_EQ(test.segment.periods[1].length, 0);
  EXPECT_EQ(test.segment.periods[4].length, 0);
  EXPECT_EQ(sink.Samples16(), Ints(samples, 0, 300));
}

// --- Failures.

struct FailureCase {
  const char* name;
  std::function<void(RenderSegment&)> damage;
  int status;
};

std::ostream& operator<<(std::ostream& out, const FailureCase& c) { return out << c.name; }

// Each entry spoils one field of a segment that is otherwise valid, so the status can be traced to
// that field. In the last, a pitch of 1 asks for a period of 100000 samples at this rate.
const FailureCase FailureCases[] = {
    {"StorageFormatsDoNotRender", [](RenderSegment& s) { s.format = 2; }, StatusBadArgument},
    {"NoSampleRate", [](RenderSegment& s) { s.rate = 0; }, StatusBadArgument},
    {"NoSamplesLeaveTheAnchorOutsideEveryPeriod", [](RenderSegment& s) { s.end = 0; }, StatusInternal},
    {"SamplesBeyondTheStoredBytesAreNotPlayable", [](RenderSegment& s) { s.sampleBytes = 0; }, StatusInternal},
    {"APitchOf0Point1HzMakesAPeriodTooLong", [](RenderSegment& s) { s.pitchStart = s.pitchEnd = 1; }, StatusOutOfRange},
};

class FailureTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(FailureTest, FailsWithItsStatusAndHandsNothingOver) {
  TestSegment test(Numbered(300), {100, 200}, Rate);
  test.segment.targetDuration = 300;
  GetParam().damage(test.segment);
  RenderContext context;
  CollectingSink sink(context);

  EXPECT_EQ(RenderPcmSegment(test.segment, sink, nullptr), 0);
  // The status is read after the call because the return value of 0 says only that the render
  // failed. The empty sink shows that these failures are found before the first block goes out.
  EXPECT_EQ(lastStatus, GetParam().status);
  EXPECT_TRUE(sink.blocks.empty());
}

INSTANTIATE_TEST_SUITE_P(SegmentRenderer, FailureTest, ::testing::ValuesIn(FailureCases),
                         [](const ::testing::TestParamInfo<FailureCase>& param) {
                           return std::string(param.param.name);
                         });

}  // namespace
}  // namespace snv
