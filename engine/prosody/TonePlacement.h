#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/prosody/FeatureViews.h"

// The finishing pass of the tone model: places every syllable's tone
// targets in time on the syllable's microsegment entries and writes them
// as tone1, tone2 and step. Its lists are kept from call to call.

namespace snv {

class TonePlacement {
 public:
  void Finish(ToneView& view);

 private:
  struct Item {
    int segment;
    int entry;
    int64_t duration;  // 0.1 ms
    bool voiced;
    uint16_t toneA;
    uint16_t stepA;
  };
  struct Candidate {
    bool givenUp;
    uint16_t field;
    int anchor;
    int position;  // percent
    int width;     // 0.1 ms
    int priority;
    bool step;
  };
  struct Range {
    int first = -1;
    int last = -1;
    bool Empty() const { return first < 0; }
  };
  // Where an anchor lies in time, and the items a scan may move to.
  struct AnchorSpan {
    Range range;
    int64_t start;
    int64_t duration;
  };

  int BuildCandidates(ToneView& view, int syllable);
  void BuildItems(ToneView& view, int syllable);
  AnchorSpan AnchorOf(int anchor) const;
  bool Attempt();
  bool Place(ToneView& view, int syllable);
  bool SplitLongestNucleus(ToneView& view, int syllable);
  void Write(ToneView& view) const;

  // The first item from `from` on whose midpoint is at or after `time`
  // (strictly after when `strict`); -1 when none is.
  int FirstFrom(size_t from, int64_t time, bool strict) const;

  std::vector<Item> items_;
  std::vector<int64_t> starts_;  // start time of each item
  Candidate candidates_[ToneView::MaxTargets] = {};
  int candidateCount_ = 0;
  Range sonorant_, rhyme_, sonorantRhyme_;
};

}  // namespace snv
