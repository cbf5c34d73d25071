#pragma once

#include <cstdint>

#include "engine/signal/effects/FixedPoint.h"
#include "engine/signal/effects/HeapArray.h"

// The lines of the plate reverberation. Positions step back through a line
// and wrap from its first slot to its last.

namespace snv {

// A delay or tap line of length N: a frame writes its slot, and later in
// the same frame steps back and reads the value written N - 1 frames before.
class DelayLine {
 public:
  bool Allocate(uint32_t length) {
    position_ = 0;
    return length > 0 && line_.Allocate(length);
  }
  void Write(int32_t value) { line_[position_] = value; }
  int32_t StepRead() {
    position_ = position_ == 0 ? static_cast<uint32_t>(line_.Size()) - 1 : position_ - 1;
    return line_[position_];
  }
  void Clear() { line_.Zero(); }
  uint32_t Length() const { return static_cast<uint32_t>(line_.Size()); }

 private:
  HeapArray<int32_t> line_;
  uint32_t position_ = 0;
};

// An all-pass of length N with coefficient g: z is the value written N
// frames before, v = in - g z is written, and the output is z + g v.
class AllPassLine {
 public:
  bool Allocate(uint32_t length) {
    position_ = 0;
    return length > 0 && line_.Allocate(length);
  }
  int32_t Process(int32_t in, int32_t g) {
    int32_t z = line_[position_];
    int32_t v = fx::Wrap(int64_t{in} - fx::MulQ13(g, z));
    line_[position_] = v;
    position_ = position_ == 0 ? static_cast<uint32_t>(line_.Size()) - 1 : position_ - 1;
    return fx::Wrap(int64_t{z} + fx::MulQ13(g, v));
  }
  void Clear() { line_.Zero(); }
  uint32_t Length() const { return static_cast<uint32_t>(line_.Size()); }

 private:
  HeapArray<int32_t> line_;
  uint32_t position_ = 0;
};

// The pre-delay: a ring of M + 1 slots, read `delay` slots ahead of where
// it is written (0: the sample just written).
class PreDelayLine {
 public:
  bool Allocate(uint32_t longest) {
    write_ = read_ = 0;
    slots_ = longest + 1;
    return line_.Allocate(slots_);
  }
  void SetDelay(uint32_t delay) { read_ = (write_ + (delay < slots_ ? delay : slots_ - 1)) % slots_; }
  int32_t Process(int32_t in) {
    line_[write_] = in;
    int32_t out = line_[read_];
    write_ = write_ == 0 ? slots_ - 1 : write_ - 1;
    read_ = read_ == 0 ? slots_ - 1 : read_ - 1;
    return out;
  }
  void Clear() { line_.Zero(); }

 private:
  HeapArray<int32_t> line_;
  uint32_t slots_ = 1;
  uint32_t write_ = 0;
  uint32_t read_ = 0;
};

}  // namespace snv
