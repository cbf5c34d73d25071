/*
 * Works out the geometry, gain and output length of one pitch period. SetUpPeriod fixes the range
 * and split points and ends in ResetPeriod, which clears the trimming and repetition state so the
 * same period can be planned again. RepetitionGain and OutputLength then read the repetitions,
 * pitches and volumes that the caller has put into the period, and change nothing.
 */
#include "engine/signal/PcmPeriod.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/signal/PcmSamples.h"

namespace snv {

namespace {

// A split point in samples from the period's start. Percentages beyond 100
// would point outside the period: they count as 100.
uint32_t SplitOffset(uint16_t length, int percent) {
  uint32_t magnitude = std::min<uint32_t>(static_cast<uint32_t>(std::abs(percent)), 100);
  uint32_t offset = uint32_t{length} * magnitude / 100;
  // For a length of 200, 30 gives 60 and -25 gives 200 - 50 = 150.
  return percent < 0 ? length - offset : offset;
}

}  // namespace

void SetUpPeriod(PcmPeriod& period, uint16_t start, uint16_t end, bool isEdge, int16_t splitA, int16_t splitB,
                 uint16_t roughness) {
  period.start = start;
  period.end = end;
  period.length = static_cast<uint16_t>(end - start);
  period.isEdge = isEdge;
  period.roughness = roughness;

  // The percentages are kept as counted from the start, so -25 becomes 75. They're swapped
  // together with the offsets below: splits -25 and 30 of a period 100 to 300 give headEnd 160
  // with 30 and tailStart 250 with 75.
  int headPercent = splitA < 0 ? splitA + 100 : splitA;
  int tailPercent = splitB < 0 ? splitB + 100 : splitB;
  auto x = static_cast<uint16_t>(start + SplitOffset(period.length, splitA));
  auto y = static_cast<uint16_t>(start + SplitOffset(period.length, splitB));
  if (x < y) {
    period.splitKind = PcmPeriod::SplitsInOrder;
    period.headEnd = x;
    period.tailStart = y;
  } else if (y < x) {
    period.splitKind = PcmPeriod::SplitsSwapped;
    period.headEnd = y;
    period.tailStart = x;
    std::swap(headPercent, tailPercent);
  } else {
    period.splitKind = PcmPeriod::SplitsCoincide;
    period.headEnd = x;
    period.tailStart = y;
  }
  period.headPercent = static_cast<int16_t>(headPercent);
  period.tailPercent = static_cast<int16_t>(tailPercent);
  // Must come last, as it copies the start, end and length set above.
  ResetPeriod(period);
}

void ResetPeriod(PcmPeriod& period) {
  period.trimStart = period.start;
  period.trimEnd = period.end;
  period.trimmedLength = period.length;
  period.repetitions = 0;
  period.outputLimit = 0;
}

int32_t RepetitionGain(const PcmPeriod& period, int gainOffset, int r) {
  int a = period.volumeStart + gainOffset;
  int b = period.volumeEnd + gainOffset;
  int count = period.repetitions;
  // A single repetition takes the middle of the ramp, which also avoids dividing by zero. With
  // four repetitions from 0 to -60, repetition 1 gets -20.
  int tenthsOfDecibel = count <= 1 ? (a + b) / 2 : a + (b - a) * r / (count - 1);
  // Tenths of a decibel to an amplitude factor: -60, or -6 dB, gives 8211 of 16384. The cap comes
  // before the cast because converting an out-of-range double is undefined.
  double gain = std::floor(std::pow(10.0, tenthsOfDecibel * 0.1 * 0.05) * UnityGain);
  return static_cast<int32_t>(std::min(gain, double{INT32_MAX}));
}

uint32_t OutputLength(const PcmPeriod& period, bool keepsPitch, uint16_t rate) {
  uint64_t total = 0;
  if (period.isEdge || keepsPitch) {
    total = uint64_t{period.repetitions} * period.trimmedLength;
  } else if (period.pitchStart == period.pitchEnd) {
    // Every repetition at the same pitch: no need to walk them (lengthening
    // asks for this after every repetition it adds).
    int pitch = period.pitchStart;
    // The length is rounded down per repetition before multiplying, to agree with the loop below:
    // at rate 22050 and pitch 1000 three repetitions give 3 x 220 = 660, not 661.
    total = uint64_t{period.repetitions} *
            (pitch == 0 ? period.trimmedLength : uint32_t{rate} * 10 / static_cast<uint32_t>(pitch));
  } else {
    for (int r = 0; r < period.repetitions; ++r) {
      int pitch = RepetitionPitch(period, r);
      total += pitch <= 0 ? period.trimmedLength : uint32_t{rate} * 10 / static_cast<uint32_t>(pitch);
    }
  }
  if (period.outputLimit != 0) total = std::min<uint64_t>(total, period.outputLimit);
  return static_cast<uint32_t>(std::min<uint64_t>(total, UINT32_MAX));
}

}  // namespace snv
