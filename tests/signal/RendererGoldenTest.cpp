/*
 * Renders a synthetic voiced segment at several pitches and durations and measures the sound that
 * comes out. Each case sets the targets on a 16-bit or 8-bit segment, renders it into a collecting
 * sink and checks length, period and peak. The checks are tolerances, not stored samples.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <ostream>
#include <string>
#include <vector>

#include "engine/signal/SegmentRenderer.h"
#include "tests/signal/RenderFixtures.h"

namespace snv {
namespace {

using signaltest::CollectingSink;
using signaltest::MeasuredPeriod;
using signaltest::TestSegment;

// A voiced segment: a pulse at every mark ringing at 1 kHz, twelve periods
// of 100 Hz at 16 kHz.
constexpr uint16_t Rate = 16000;
constexpr int NaturalPeriod = 160;
constexpr int PeriodCount = 12;

std::vector<int16_t> PulseTrain() { return signaltest::PulseTrain(NaturalPeriod, PeriodCount, 1000.0 / Rate); }

// Marks stand at 160, 320 and so on up to 1760. The segment's start at 0 and its end at 1920 get
// none.
std::vector<uint16_t> PulseMarks() {
  std::vector<uint16_t> marks;
  for (int k = 1; k < PeriodCount; ++k) marks.push_back(static_cast<uint16_t>(k * NaturalPeriod));
  return marks;
}

struct GoldenCase {
  const char* name;
  uint16_t pitch;     // 0.1 Hz
  uint16_t duration;  // 0.1 ms
  bool eightBit;
};

std::ostream& operator<<(std::ostream& out, const GoldenCase& c) { return out << c.name; }

const GoldenCase GoldenCases[] = {
    {"HigherAndLonger", 1500, 3000, false},      // 150 Hz for 300 ms
    {"LowerAndLonger", 700, 4000, false},        // 70 Hz: periods longer than head and tail
    {"MuchHigherAndShorter", 2000, 600, false},  // 200 Hz: head and tail overlap
    {"SamePitchLonger", 1000, 2500, false},     {"EightBitHigherAndLonger", 1500, 3000, true},
};

class RendererGoldenTest : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(RendererGoldenTest, HasTheRequestedPeriodAndLengthWithinTheRecordedRange) {
  const GoldenCase& c = GetParam();
  std::vector<int16_t> pulses = PulseTrain();
  std::vector<uint8_t> bytes(pulses.size());
  // Keeps the high byte and moves its zero to 128, the midpoint of unsigned samples. The output is
  // converted back the same way below.
  for (size_t i = 0; i < pulses.size(); ++i) bytes[i] = static_cast<uint8_t>((pulses[i] >> 8) + 128);
  TestSegment test16(pulses, PulseMarks(), Rate);
  TestSegment test8(bytes, PulseMarks(), Rate);
  RenderSegment& segment = c.eightBit ? test8.segment : test16.segment;
  segment.pitchStart = segment.pitchEnd = c.pitch;
  segment.targetDuration = c.duration;

  RenderContext context;
  CollectingSink sink(context);

  ASSERT_EQ(RenderPcmSegment(segment, sink, nullptr), 1);
  std::vector<int> out = c.eightBit ? sink.Samples8() : sink.Samples16();
  if (c.eightBit) {
    for (int& s : out) s = (s - 128) << 8;
  }

  // The pitch is in tenths of a hertz: 1500 gives 160000 / 1500 = 106 samples. A duration of 3000
  // gives 4800 samples.
  const int period = Rate * 10 / c.pitch;
  const int target = c.duration * Rate / 10000;
  // Output is made of whole periods, so the length may miss the target by less than the longer of
  // the two periods.
  EXPECT_LT(std::abs(static_cast<int>(out.size()) - target), std::max(period, NaturalPeriod))
      << "produced " << out.size() << " of " << target;

  // The edge periods keep the recorded pitch: measure between them.
  ASSERT_GT(out.size(), size_t{4 * NaturalPeriod});
  std::vector<int> interior(out.begin() + NaturalPeriod, out.end() - NaturalPeriod);
  EXPECT_NEAR(MeasuredPeriod(interior, Rate), period, 1);

  int peakIn = 0;
  // For 8 bits the peak is taken after dropping the low byte, since that is all the segment holds.
  for (int16_t s : pulses) peakIn = std::max(peakIn, std::abs(c.eightBit ? (s >> 8) << 8 : s));
  for (int s : out) ASSERT_LE(std::abs(s), peakIn + 1) << "cross-fades never overshoot";
}

INSTANTIATE_TEST_SUITE_P(SegmentRenderer, RendererGoldenTest, ::testing::ValuesIn(GoldenCases),
                         [](const ::testing::TestParamInfo<GoldenCase>& param) {
                           return std::string(param.param.name);
                         });

}  // namespace
}  // namespace snv
