#pragma once

#include <cstdint>

// The roughness of a voice: a small pitch jitter per repetition of a pitch
// period, read from a fixed table of 80 values in -16383..16383 (scaled by
// the roughness, 0..1000, to at most +-100 Hz). The cursor belongs to one
// engine (its render context): two engines never share it.

namespace snv {

class JitterCursor {
 public:
  static constexpr int TableSize = 80;
  static constexpr int MaxValue = 16383;

  // Re-seeded at the start of every period render.
  void Seed(uint16_t position) { cursor_ = position; }
  // Moves to the next entry, 1..80, and returns it.
  int16_t Next();

  // Entry 1..80 of the table; 0 for any other position.
  static int16_t At(int position);

 private:
  uint32_t cursor_ = 0;
};

}  // namespace snv
