#pragma once

#include <cstdint>
#include <vector>

#include "engine/framework/Stream.h"
#include "engine/prosody/MSegSegment.h"
#include "engine/signal/PcmCodecs.h"
#include "engine/signal/PcmPeriod.h"

// A recorded segment: a unit with its samples, its playable range, its
// pitch marks and the hints that rendering follows. Its samples lie in the
// pool's sample area (shared with every clone) until a conversion or a
// direct set gives the segment samples of its own.
//
// PCM0 (a child of the unit chunk, after the unit's own; none for kind 3),
// little-endian, 34 + 2n bytes:
//   u32 sampleOffset   u16 start   u16 end   u16 sampleCount
//   u16 format   u16 rate   u16 attr1 attr2 attr3   s16 gainOffset
//   s16 splitA   s16 splitB   u16 fitAnchor   u16 stretchAnchor   u16 flags
//   u16 n   n x u16 pitch marks
//
// Invariants: start <= end <= sampleCount; the marks are ascending (equal
// neighbours allowed) and lie in [0, end - start); the stored bytes cover
// sampleCount samples.

namespace snv {

inline constexpr ChunkId ChunkIdPCM0 = MakeChunkId("PCM0");

// What rendering reads besides the samples and marks, and the attributes
// kept with a segment.
struct PcmSegmentHints {
  // flags
  static constexpr uint16_t FitModeMask = 0x000F;
  static constexpr uint16_t StretchModeMask = 0x00F0;
  static constexpr uint16_t SmoothAfterShortening = 0x0100;
  static constexpr uint16_t SmoothAfterLengthening = 0x0200;
  static constexpr uint16_t NaturalLength = 0x0400;

  uint16_t attr1 = 0;
  uint16_t attr2 = 0;
  uint16_t attr3 = 0;
  int16_t gainOffset = 0;  // 0.1 dB on every period
  int16_t splitA = -20;    // percent of the period; negative: from its end
  int16_t splitB = 60;
  uint16_t fitAnchor = 0;      // relative to start
  uint16_t stretchAnchor = 0;  // relative to start
  uint16_t flags = 0;

  friend bool operator==(const PcmSegmentHints&, const PcmSegmentHints&) = default;
};

class CpcmMSegSegment : public CMSegSegment {
 public:
  static const ClassRecord classRecord;
  static constexpr uint32_t NoSamples = 0xFFFFFFFF;  // sampleOffset of a segment without samples
  static constexpr uint32_t MaxSamples = 0xFFFF;
  static constexpr uint32_t FixedPcm0Size = 34;
  // Stored split points that coincide are read as these.
  static constexpr int16_t EqualSplitA = -10;
  static constexpr int16_t EqualSplitB = 20;

  CpcmMSegSegment() = default;

  const ClassRecord* GetClassRecord() const override;

  // The unit's chunks, then PCM0. The samples are bound by the pool.
  int Load(ChunkNode& chunk) override;
  // A clone shares the samples it points at, but copies samples of the
  // source's own; a target must be a PCM segment.
  CMSegSegment* CloneInto(CMSegSegment* target) const override;
  // To Linear16 or Unsigned8 at a rate (0: the segment's): the segment then
  // owns the converted playable range; positions are rescaled and snapped
  // to upward zero crossings. A failure leaves the segment as it was.
  int Convert(uint16_t rate, uint16_t format) override;
  // Renders the playable range at the pitch range, volume range and target
  // duration set on the segment, converted beforehand to the output format
  // (PcmSegmentRender.cpp): the periods are built on the first render and
  // kept, the remainder is left for DurationRemainder.
  int Render(SegmentSink& sink, void* sinkContext) override;
  // (end - start) x 1000 / rate; 0 without a rate.
  uint16_t NaturalDuration() const override;
  int Store(ChunkNode& chunk) override;

  // What rendering left of the target duration, scaled by the speed.
  int32_t DurationRemainder() const { return ScaledNaturalLength(); }
  void SetDurationRemainder(int32_t remainder) { SetNaturalLength(remainder); }

  // Copies the bytes as the segment's own samples, all playable; only for
  // a segment attached to a pool (StatusBadData otherwise), with at most
  // MaxSamples samples (StatusBadArgument), and the segment unchanged on
  // failure. Marks beyond the new samples are dropped.
  virtual int SetSamples(const uint8_t* bytes, uint32_t byteLength, uint16_t rate, uint16_t format);
  int SetSamples(const Stream& buffer, uint16_t rate, uint16_t format);

  // Points the segment at its bytes in a pool's sample area (the bytes
  // after the area's leading total); StatusBadData when they do not lie
  // inside it.
  int BindSamples(const uint8_t* area, size_t areaLength);

  const uint8_t* Samples() const { return samples_; }
  const std::vector<uint8_t>& OwnSamples() const { return ownSamples_; }
  uint32_t SampleOffset() const { return sampleOffset_; }
  uint16_t Start() const { return start_; }
  uint16_t End() const { return end_; }
  uint16_t SampleCount() const { return sampleCount_; }
  uint16_t PlayableCount() const { return static_cast<uint16_t>(end_ - start_); }
  // The first playable sample's bytes (in the stored format; one whole
  // byte for IMA ADPCM only at an even start); nullptr without samples.
  const uint8_t* PlayableSamples() const;
  // Bytes the segment's samples take: its own, or those of sampleCount
  // samples in its format.
  uint32_t StoredByteCount() const;
  bool HasSamples() const { return samples_ != nullptr && StoredByteCount() > 0; }

  // The playable range; StatusOutOfRange unless start <= end <=
  // sampleCount and every mark still lies inside.
  int SetPlayableRange(uint16_t start, uint16_t end);
  const std::vector<uint16_t>& Marks() const { return marks_; }
  const std::vector<PcmPeriod>& Periods() const { return periods_; }
  // StatusOutOfRange unless ascending and inside the playable range.
  int SetMarks(const std::vector<uint16_t>& marks);

  PcmSegmentHints& Hints() { return hints_; }
  const PcmSegmentHints& Hints() const { return hints_; }

 protected:
  ~CpcmMSegSegment() override;

 private:
  friend class CpcmMSegPool;  // lays out sampleOffset when it stores

  int LoadPcm0(const ChunkNode& pcm0);
  bool MarksFit(const std::vector<uint16_t>& marks, uint32_t playable) const;
  uint16_t RescaledPosition(uint16_t position, uint16_t oldRate, uint16_t newRate) const;

  const uint8_t* samples_ = nullptr;
  std::vector<uint8_t> ownSamples_;
  uint32_t sampleOffset_ = 0;
  uint16_t start_ = 0;
  uint16_t end_ = 0;
  uint16_t sampleCount_ = 0;
  PcmSegmentHints hints_;
  std::vector<uint16_t> marks_;
  std::vector<PcmPeriod> periods_;  // built by the first render
};

}  // namespace snv
