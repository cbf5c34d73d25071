#pragma once

#include <cstdint>
#include <vector>

// One pitch period of a segment as the renderer sees it: its range, how it
// is split into head, middle and tail, the part of it that is used, how
// often it is played and at which pitch and gain. Built on the first render
// of a segment and kept with it.

namespace snv {

struct RenderSegment;

struct PcmPeriod {
  enum SplitKind : uint16_t { SplitsCoincide = 0, SplitsInOrder = 1, SplitsSwapped = 2 };

  const RenderSegment* segment = nullptr;  // the segment in render; null between renders
  // Segment samples relative to the segment's start, end exclusive.
  uint16_t start = 0;
  uint16_t end = 0;
  uint16_t length = 0;
  bool isEdge = false;  // the segment's first or last period
  uint16_t roughness = 0;
  uint16_t headEnd = 0;
  uint16_t tailStart = 0;
  int16_t headPercent = 0;
  int16_t tailPercent = 0;
  uint16_t splitKind = SplitsCoincide;
  uint16_t trimStart = 0;
  uint16_t trimEnd = 0;
  uint16_t trimmedLength = 0;
  uint16_t repetitions = 0;  // 0: dropped
  uint32_t outputLength = 0;
  uint16_t pitchStart = 0;  // 0.1 Hz; 0 keeps the natural period
  uint16_t pitchEnd = 0;
  int16_t volumeStart = 0;  // 0.1 dB
  int16_t volumeEnd = 0;
  // Output sample at which each repetition starts, and the total.
  std::vector<uint32_t> repetitionOffsets;
  // The only period of a segment without marks repeats up to the target
  // and stops there: its output is cut at this many samples (0: not cut).
  uint32_t outputLimit = 0;
};

// Set-up from the segment's split points a and b (percent of the period, a
// negative value counting from its end); then Reset.
void SetUpPeriod(PcmPeriod& period, uint16_t start, uint16_t end, bool isEdge, int16_t splitA, int16_t splitB,
                 uint16_t roughness);
// The whole period used, no repetitions.
void ResetPeriod(PcmPeriod& period);

// Target pitch of repetition r of the period's repetitions, 0.1 Hz.
inline int RepetitionPitch(const PcmPeriod& period, int r) {
  int count = period.repetitions;
  if (count <= 1) return (period.pitchStart + period.pitchEnd) / 2;
  return period.pitchStart + (period.pitchEnd - period.pitchStart) * r / (count - 1);
}
// Gain of repetition r (16384 = 1.0) from the volume ramp and the segment's
// gain offset, both in 0.1 dB.
int32_t RepetitionGain(const PcmPeriod& period, int gainOffset, int r);
// Samples the period produces at its repetitions: natural periods for an
// edge period or when the pitch is kept, else rate x 10 / pitch each.
uint32_t OutputLength(const PcmPeriod& period, bool keepsPitch, uint16_t rate);

}  // namespace snv
