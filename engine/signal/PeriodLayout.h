#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The periods of a segment laid out on a virtual output time line: a start
// and an end per period. Duration fitting places its window on it.

namespace snv {

class PeriodLayout {
 public:
  // `count` periods, all empty at 0; keeps its storage.
  void Reset(size_t count);
  void Set(size_t index, int64_t start, int64_t length);
  // The point `offset` of `length` into the period, scaled to its span.
  int64_t Position(size_t index, int64_t offset, int64_t length) const;
  // Whether the period's span meets [from, to).
  bool Overlaps(size_t index, int64_t from, int64_t to) const;
  int64_t Start(size_t index) const { return spans_[index].start; }
  int64_t End(size_t index) const { return spans_[index].end; }
  // The end of the last period.
  int64_t Total() const { return spans_.empty() ? 0 : spans_.back().end; }

 private:
  struct Span {
    int64_t start;
    int64_t end;
  };
  std::vector<Span> spans_;
};

}  // namespace snv
