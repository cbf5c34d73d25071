/*
 * Keeps period spans on an output time line and maps points and ranges onto them.
 */
#include "engine/signal/PeriodLayout.h"

#include <algorithm>

namespace snv {

void PeriodLayout::Reset(size_t count) { spans_.assign(count, Span{0, 0}); }

void PeriodLayout::Set(size_t index, int64_t start, int64_t length) { spans_[index] = {start, start + length}; }

int64_t PeriodLayout::Position(size_t index, int64_t offset, int64_t length) const {
  const Span& span = spans_[index];
  // Avoids dividing by zero. Otherwise offset 25 of 50 in a span from 100 to 300 gives 200.
  if (length == 0) return span.start;
  return span.start + (span.end - span.start) * offset / length;
}

bool PeriodLayout::Overlaps(size_t index, int64_t from, int64_t to) const {
  const Span& span = spans_[index];
  return std::max(from, span.start) < std::min(span.end, to);
}

}  // namespace snv
