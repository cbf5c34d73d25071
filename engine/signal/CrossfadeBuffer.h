#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

// A buffer of samples in the output format (16-bit signed, or 8-bit unsigned
// held as 0..255) into which pieces of a pitch period are mixed with fades.
// Its storage is kept across Reset, so a buffer that lives in the render
// context allocates only while it grows to the longest period it has seen.

namespace snv {

class CrossfadeBuffer {
 public:
  enum class Shape { Linear, RaisedCosine };

  // w[j] = min(255, floor(128 x (1 - cos(pi j / 256)))), j = 0..255.
  static const std::array<uint8_t, 256>& RaisedCosine();

  // Empties the buffer and fills it with `length` samples of silence.
  void Reset(uint32_t length, bool eightBit, Shape shape = Shape::RaisedCosine);

  // Mixes `source` in at `position`: the new samples fade in over
  // [inFrom, inTo) and out again over [outFrom, outTo) (buffer positions).
  // All four 0: the source replaces what is there. outFrom = outTo = 0: no
  // fade-out, the new samples stay in after inTo. The buffer grows with
  // silence to hold the source. 1 on success; 0 with lastStatus -4 when the
  // windows are out of order, -7 when a window point lies beyond the buffer
  // (nothing is mixed then).
  int Mix(uint32_t position, std::span<const int16_t> source, uint32_t inFrom, uint32_t inTo, uint32_t outFrom,
          uint32_t outTo);
  // The source replaces [position, position + size).
  int Copy(uint32_t position, std::span<const int16_t> source) { return Mix(position, source, 0, 0, 0, 0); }

  std::span<const int16_t> Samples() const { return samples_; }
  uint32_t Length() const { return static_cast<uint32_t>(samples_.size()); }
  bool EightBit() const { return eightBit_; }
  int16_t Silence() const { return eightBit_ ? int16_t{128} : int16_t{0}; }

 private:
  struct Windows {
    uint32_t inFrom, inTo, outFrom, outTo;
    bool fadeOut;
  };

  template <class Format>
  void Blend(uint32_t position, std::span<const int16_t> source, const Windows& windows);
  // Weight of the content already in the buffer at position i, 0..255.
  int OldWeight(uint32_t i, const Windows& windows) const;
  int ShapeAt(int j) const;

  std::vector<int16_t> samples_;
  bool eightBit_ = false;
  Shape shape_ = Shape::RaisedCosine;
};

}  // namespace snv
