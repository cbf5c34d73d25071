#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Matching a phrasing-rule pattern against one feature of a span of units.
// Bytes 0-250 must equal the unit's feature; 251 takes any one unit; 252
// tries the rest of the pattern from here and from every later unit; 253
// and 254 give the next unit matched by a value byte (or the unit where a
// following 252 starts) the marker 255 (it begins a group) or 0; 255 gives
// the next unit matched by a value byte or 251 the rule's value. Marker
// patterns succeed when they are used up and keep the marks of every
// successful attempt of a 252; test and action patterns must use up the
// span. A failed attempt undoes what it changed.

namespace snv {

// The span: `count` units whose feature values lie `stride` bytes apart.
struct FeatureSpan {
  uint8_t* values = nullptr;
  size_t count = 0;
  size_t stride = 1;

  uint8_t& At(size_t unit) const { return values[unit * stride]; }
};

class PhrasePatterns {
 public:
  // Marker rules: the markers of the span's units change as the pattern
  // says; restored when it fails.
  bool MatchMarkers(const std::vector<uint8_t>& pattern, const FeatureSpan& span, uint32_t* markers);
  // Feature rules and context conditions: whether the pattern matches the
  // whole span.
  bool Test(const std::vector<uint8_t>& pattern, const FeatureSpan& span);
  // Context actions: sets `value` where the pattern says; true when it
  // matched. Nothing changes when it fails.
  bool Act(const std::vector<uint8_t>& pattern, const FeatureSpan& span, uint8_t value);

 private:
  enum class Mode { Markers, Test, Action };
  enum class Pending : uint8_t { None, Begin, Join, Set };

  struct Change {
    uint32_t* marker;  // or nullptr for a feature value
    uint8_t* value;
    uint32_t old;
  };

  bool Run(size_t pi, size_t ui, Pending pending);
  bool RunSkip(size_t pi, size_t ui, Pending pending);
  void MarkUnit(size_t ui, Pending pending);
  void SetValue(size_t ui);
  void Undo(size_t mark);
  bool Spend();

  Mode mode_ = Mode::Test;
  const std::vector<uint8_t>* pattern_ = nullptr;
  FeatureSpan span_;
  uint32_t* markers_ = nullptr;
  uint8_t value_ = 0;
  size_t sets_ = 0;
  size_t budget_ = 0;
  std::vector<Change> changes_;
};

}  // namespace snv
