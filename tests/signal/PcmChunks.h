/*
 * Builds the raw chunk bytes that the signal tests load: a PCM0 payload from named fields, the
 * MSG0 unit around it, and the WAV0 sample area that the payloads' offsets point into. The caller
 * keeps offsets, counts and samples consistent, or makes them disagree to test a refusal.
 */
#pragma once

// PCM0 payloads and segments for the tests, written field by field.
#include <cstdint>
#include <vector>

#include "tests/prosody/PoolChunks.h"

namespace snv::pooltest {

struct Pcm0Fields {
  uint32_t sampleOffset = 0;
  uint16_t start = 0;
  uint16_t end = 0;
  uint16_t sampleCount = 0;
  uint16_t format = 0;
  uint16_t rate = 22050;
  uint16_t attr1 = 0, attr2 = 0, attr3 = 0;
  int16_t gainOffset = 0;
  int16_t splitA = -20;
  int16_t splitB = 60;
  uint16_t fitAnchor = 0;
  uint16_t stretchAnchor = 0;
  uint16_t flags = 0;
  std::vector<uint16_t> marks;
  int markCountExtra = 0;  // a count that says more marks than there are
};

inline Bytes Pcm0(const Pcm0Fields& f) {
  Bytes b;
  b.U32(f.sampleOffset).U16(f.start).U16(f.end).U16(f.sampleCount).U16(f.format).U16(f.rate);
  b.U16(f.attr1).U16(f.attr2).U16(f.attr3).S16(f.gainOffset).S16(f.splitA).S16(f.splitB);
  b.U16(f.fitAnchor).U16(f.stretchAnchor).U16(f.flags);
  // The sum wraps, so a negative extra works too: 3 marks with -1 write a count of 2.
  b.U16(static_cast<uint16_t>(f.marks.size() + static_cast<size_t>(f.markCountExtra)));
  for (uint16_t m : f.marks) b.U16(m);
  return b;
}

// An MSG0 with BASE (kind 0) and PCM0.
inline ChunkNode& AddPcmUnit(ChunkNode& mseg, const Pcm0Fields& f, uint16_t kind = 0) {
  ChunkNode& unit = FontWriter::AddContainer(mseg, MakeChunkId("MSG0"));
  Leaf(unit, "BASE", WaveBase(kind));
  Leaf(unit, "PCM0", Pcm0(f));
  return unit;
}

// The total is written as passed, never derived from the samples.
inline Bytes Wav0(uint32_t total, const std::vector<uint8_t>& samples) { return Bytes().U32(total).Raw(samples); }

inline std::vector<uint8_t> Linear16Bytes(const std::vector<int16_t>& samples) {
  Bytes b;
  for (int16_t s : samples) b.S16(s);
  return b.b;
}

}  // namespace snv::pooltest
