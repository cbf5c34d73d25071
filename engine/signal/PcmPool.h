#pragma once

#include <cstdint>
#include <vector>

#include "engine/prosody/MSegPool.h"
#include "engine/signal/PcmSegment.h"

// A unit pool whose units are recorded segments, with the sample area that
// holds the samples of all of them.
//
// WAV0 (a child of the pool's MSEG chunk, after the pool's own):
//   u32 total number of sample bytes that follow, then the sample bytes of
//   every segment with samples, in unit order
// Each segment finds its bytes at its sampleOffset after the total.

namespace snv {

inline constexpr ChunkId ChunkIdWAV0 = MakeChunkId("WAV0");

class CpcmMSegPool : public CMSegPool {
 public:
  static const ClassRecord classRecord;

  CpcmMSegPool() = default;

  const ClassRecord* GetClassRecord() const override;

  // The pool's chunks, then WAV0: the sample area is copied and every
  // segment bound to its bytes there. No WAV0, or a segment whose bytes lie
  // outside the area: StatusBadData.
  int Load(ChunkNode& chunk) override;
  // Lays the segments' samples out one after another (a segment without
  // samples gets NoSamples and takes no room), then the pool's chunks with
  // those offsets, then WAV0. Every segment must be attached.
  int Store(ChunkNode& chunk) override;

  // The WAV0 data as loaded: the 32-bit total, then the sample bytes.
  const std::vector<uint8_t>& SampleArea() const { return sampleArea_; }

 protected:
  ~CpcmMSegPool() override;

 private:
  int BindSegments();
  int LayOutSamples(uint32_t& total);
  int StoreSampleArea(ChunkNode& chunk, uint32_t total) const;

  std::vector<uint8_t> sampleArea_;
};

}  // namespace snv
