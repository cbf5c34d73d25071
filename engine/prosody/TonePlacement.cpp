/*
 * Turns the targets attached to each syllable into tones on its microsegment entries. For one
 * syllable, the targets are unpacked into candidates and the entries into a timeline of items;
 * then placement is attempted, with the demands relaxed step by step until an attempt succeeds,
 * and the result is written to the view. Items, start times, anchor ranges and candidates are
 * shared members rebuilt for each syllable that has targets, so the building steps must come
 * before any attempt.
 */
#include "engine/prosody/TonePlacement.h"

#include <algorithm>
#include <new>
#include <span>

#include "engine/prosody/SegmentRecord.h"
#include "engine/prosody/ToneTarget.h"

namespace snv {

namespace {

constexpr int KeptPriority = 100;  // targets of this priority and above are given up last
// Percentage points taken off each position per round.
constexpr int PositionStep = 10;
constexpr int Splits = 2;

}  // namespace

void TonePlacement::Finish(ToneView& view) {
  for (int s = 0; s < view.SyllableCount(); ++s) {
    if (BuildCandidates(view, s) == 0) continue;
    try {
      BuildItems(view, s);
      if (Place(view, s)) Write(view);
    } catch (const std::bad_alloc&) {
      // no memory for the item list: the syllable keeps its tones
    }
  }
}

int TonePlacement::BuildCandidates(ToneView& view, int syllable) {
  using namespace tone_target;
  // The clamp keeps the loop inside candidates_ whatever count the feature holds.
  candidateCount_ = std::clamp(view.GetSyllableFeature(syllable, SyllableRecord::TargetCount), 0,
                               SyllableRecord::MaxTargets);
  for (int k = 0; k < candidateCount_; ++k) {
    const uint32_t t = view.GetToneTarget(syllable, k);
    const int kind = Kind(t);
    // Converts steps to working units: a width step is 5 ms, or 50 units of 0.1 ms, so 4 steps
    // give 200. Kinds 4 and 5 are steps, which mark an entry instead of taking a place in time.
    candidates_[k] = Candidate{false,
                               ToneField(t),
                               Anchor(t),
                               PositionSteps(t) * 5,
                               WidthSteps(t) * 50,
                               PrioritySteps(t) * 5,
                               kind == 4 || kind == 5};
  }
  return candidateCount_;
}

// One item per microsegment entry of the syllable's segments, then a
// closing item of no duration; and the anchor ranges over them.
void TonePlacement::BuildItems(ToneView& view, int syllable) {
  items_.clear();
  starts_.clear();
  // Held in 64 bits so that adding the onset count can't overflow.
  const int64_t firstSegment = view.GetSyllableFeature(syllable, SyllableRecord::FirstSegment);
  const int64_t lastSegment = view.GetSyllableFeature(syllable, SyllableRecord::LastSegment);
  const int64_t rhymeSegment = firstSegment + view.GetSyllableFeature(syllable, SyllableRecord::OnsetCount);
  // A program may have rewritten the range: only real segments count.
  const int first = static_cast<int>(std::max<int64_t>(firstSegment, 0));
  const int last = static_cast<int>(std::min<int64_t>(lastSegment, view.SegmentCount() - 1));
  for (int seg = first; seg <= last; ++seg)
    for (int k = 0; k < view.EntryCount(seg); ++k)
      items_.push_back(Item{seg, k, view.EntryDuration(seg, k), view.EntryUnitFlag(seg, k) != 0, 0, 0});
  // Its start is the total duration, which gives a target at 100 % a place to land and lets a span
  // read the start after its last item.
  items_.push_back(Item{-1, -1, 0, false, 0, 0});

  int64_t time = 0;
  for (const Item& item : items_) {
    // Durations of 300 and 500 give starts of 0, 300 and 800.
    starts_.push_back(time);
    time += item.duration;
  }

  sonorant_ = rhyme_ = sonorantRhyme_ = Range{};
  const int closing = static_cast<int>(items_.size()) - 1;
  for (int i = 0; i < closing; ++i) {
    const Item& item = items_[static_cast<size_t>(i)];
    // A range runs from the first match to the last and includes what lies between: voiced,
    // unvoiced, voiced gives 0 to 2.
    auto extend = [i](Range& r) {
      if (r.first < 0) r.first = i;
      r.last = i;
    };
    const bool inRhyme = item.segment >= rhymeSegment;
    if (item.voiced) extend(sonorant_);
    if (inRhyme) extend(rhyme_);
    if (inRhyme && item.voiced) extend(sonorantRhyme_);
  }
}

TonePlacement::AnchorSpan TonePlacement::AnchorOf(int anchor) const {
  auto span = [this](int first, int last) {
    return first >= 0 && first <= last ? starts_[static_cast<size_t>(last) + 1] - starts_[static_cast<size_t>(first)]
                                       : 0;
  };
  switch (anchor) {
    case tone_target::AnchorSonorant:
      return AnchorSpan{sonorant_, sonorant_.Empty() ? 0 : starts_[sonorant_.first], span(sonorant_.first, sonorant_.last)};
    case tone_target::AnchorRhyme:
      return AnchorSpan{rhyme_, rhyme_.Empty() ? 0 : starts_[rhyme_.first], span(rhyme_.first, rhyme_.last)};
    default: {
      // The part of the rhyme that lies in the sonorant part.
      if (sonorantRhyme_.Empty()) return AnchorSpan{sonorantRhyme_, 0, 0};
      // The time span is the overlap of the two ranges and can be wider than sonorantRhyme_. With
      // a voiced onset item, then an unvoiced and a voiced rhyme item, the overlap is 1 to 2 but
      // sonorantRhyme_ is 2 to 2.
      const int first = std::max(sonorant_.first, rhyme_.first);
      const int last = std::min(sonorant_.last, rhyme_.last);
      return AnchorSpan{sonorantRhyme_, starts_[static_cast<size_t>(first)], span(first, last)};
    }
  }
}

int TonePlacement::FirstFrom(size_t from, int64_t time, bool strict) const {
  for (size_t j = from; j < items_.size(); ++j) {
    const int64_t middle = starts_[j] + items_[j].duration / 2;
    if (strict ? middle > time : middle >= time) return static_cast<int>(j);
  }
  return -1;
}

// One placement attempt of the candidates not given up, in order; each
// placed target moves the scan past its item.
bool TonePlacement::Attempt() {
  // Wipes what a failed attempt left behind.
  for (Item& item : items_) item.toneA = item.stepA = 0;
  size_t scan = 0;
  const int64_t total = starts_.back();
  for (int k = 0; k < candidateCount_; ++k) {
    const Candidate& c = candidates_[k];
    if (c.givenUp) continue;
    if (c.step) {
      if (scan >= items_.size()) return false;
      // The step goes on the next free item without moving the scan, so a following tone may share
      // that item.
      items_[scan].stepA = c.field;
      continue;
    }
    int64_t start = 0, time = 0;
    if (c.anchor == tone_target::AnchorSyllable) {
      time = total * c.position / 100;
    } else {
      const AnchorSpan a = AnchorOf(c.anchor);
      if (a.range.Empty()) return false;
      // The scan jumps forward to the anchor but never back. One item past the anchor is still
      // allowed, since a tone at its end may fall there.
      if (scan < static_cast<size_t>(a.range.first))
        scan = static_cast<size_t>(a.range.first);
      else if (scan > static_cast<size_t>(a.range.last) + 1)
        return false;
      start = a.start;
      time = a.duration * c.position / 100 + a.start;
    }
    // Centres the stretch on the position: 50 % of 2000 with width 400 runs from 800 to 1200. The
    // next line keeps it from starting before the anchor.
    if (c.width != 0) time -= c.width / 2;
    time = std::max(time, start);
    // With durations 300 and 500 the midpoints are 150, 550 and 800 for the closing item. A
    // syllable target at 50 % asks for 400 and lands on the second item; at 100 % it lands on the
    // closing one.
    int j = FirstFrom(scan, time, false);
    if (j < 0) return false;
    items_[static_cast<size_t>(j)].toneA = c.field;
    scan = static_cast<size_t>(j) + 1;
    if (c.width == 0) continue;
    // The level stretch: the same tone again where the width ends.
    j = FirstFrom(scan, time + c.width, c.anchor == tone_target::AnchorSyllable);
    if (j < 0) return false;
    items_[static_cast<size_t>(j)].toneA = c.field;
    scan = static_cast<size_t>(j) + 1;
  }
  return true;
}

// The strategy: as built; without widths; giving up the least important;
// moving the targets earlier; splitting the longest voiced nucleus entry;
// giving up the rest one by one.
bool TonePlacement::Place(ToneView& view, int syllable) {
  std::span<Candidate> all(candidates_, static_cast<size_t>(candidateCount_));
  if (Attempt()) return true;

  // Each stage keeps the changes of those before it, so widths stay dropped from here on.
  for (Candidate& c : all) c.width = 0;
  if (Attempt()) return true;

  for (;;) {
    Candidate* least = nullptr;
    // The strict comparison gives up the earlier candidate first when priorities are equal.
    for (Candidate& c : all)
      if (!c.givenUp && c.priority < KeptPriority && (least == nullptr || c.priority < least->priority)) least = &c;
    if (least == nullptr) break;
    least->givenUp = true;
    if (Attempt()) return true;
  }

  for (;;) {
    bool moved = false;
    for (Candidate& c : all) {
      if (c.position == 0) continue;
      // A position of 25 goes to 15, 5 and then 0.
      c.position = c.position < PositionStep ? 0 : c.position - PositionStep;
      moved = true;
    }
    if (!moved) break;
    if (Attempt()) return true;
  }

  for (int round = 0; round < Splits; ++round) {
    if (!SplitLongestNucleus(view, syllable)) break;
    if (Attempt()) return true;
  }

  // Goes from front to back regardless of priority. Once every candidate is given up an attempt
  // succeeds trivially, and the entries are written without tones.
  for (Candidate& c : all) {
    if (c.givenUp) continue;
    c.givenUp = true;
    if (Attempt()) return true;
  }
  return false;
}

bool TonePlacement::SplitLongestNucleus(ToneView& view, int syllable) {
  const Item* longest = nullptr;
  for (size_t i = 0; i + 1 < items_.size(); ++i) {
    const Item& item = items_[i];
    if (item.voiced && view.InNucleus(item.segment) && (longest == nullptr || item.duration > longest->duration))
      longest = &item;
  }
  // The split changes the view itself and remains even if the next attempt fails. The items must
  // then be rebuilt, which ends the life of the longest pointer.
  if (longest == nullptr || view.SplitEntry(longest->segment, longest->entry) == 0) return false;
  BuildItems(view, syllable);
  return true;
}

// The closing item's tone becomes tone2 of the last entry.
void TonePlacement::Write(ToneView& view) const {
  for (size_t i = 0; i + 1 < items_.size(); ++i) {
    const Item& item = items_[i];
    const Item& next = items_[i + 1];
    // An entry's second tone is the first tone of the item after it, or 0 if that item carries a
    // step.
    view.SetEntryTones(item.segment, item.entry, item.toneA, next.stepA == 0 ? next.toneA : 0, item.stepA);
  }
}

}  // namespace snv
