/*
 * Matches byte patterns against a row of feature values by backtracking, to set markers, to test,
 * or to replace values. The three entry points set the mode and shared state and start Run, which
 * walks the pattern and hands each skip to RunSkip, which calls Run again for the rest. Writes are
 * logged in changes_ so that failed attempts can be undone.
 */
#include "engine/text/PhrasePatterns.h"

#include "engine/text/ParserFormat.h"

namespace snv {

namespace {

// Patterns with several 252 runs try every unit at every run: beyond this
// many steps a match gives up and fails.
constexpr size_t MatchBudget = 1u << 20;

}  // namespace

// The step that brings the budget to 0 already fails, and it stays at 0, so a budget of 0 means
// that the match gave up.
bool PhrasePatterns::Spend() { return budget_ > 0 && --budget_ > 0; }

// Goes from the newest change back, so an entry written twice ends with its oldest value.
void PhrasePatterns::Undo(size_t mark) {
  while (changes_.size() > mark) {
    const Change& change = changes_.back();
    if (change.marker != nullptr) {
      *change.marker = change.old;
    } else {
      *change.value = static_cast<uint8_t>(change.old);
      --sets_;
    }
    changes_.pop_back();
  }
}

void PhrasePatterns::MarkUnit(size_t ui, Pending pending) {
  if (mode_ != Mode::Markers || ui >= span_.count || (pending != Pending::Begin && pending != Pending::Join)) return;
  uint32_t& marker = markers_[ui];
  changes_.push_back({&marker, nullptr, marker});
  marker = pending == Pending::Begin ? pars::MarkerBegins : 0;
}

void PhrasePatterns::SetValue(size_t ui) {
  uint8_t& value = span_.At(ui);
  changes_.push_back({nullptr, &value, value});
  value = value_;
  ++sets_;
}

// The rest of the pattern after a 252 at pi: from ui and from every unit
// after it.
bool PhrasePatterns::RunSkip(size_t pi, size_t ui, Pending pending) {
  const std::vector<uint8_t>& pattern = *pattern_;
  const bool last = pi + 1 == pattern.size();
  if (mode_ == Mode::Markers) {
    MarkUnit(ui, pending);
    if (last) return true;
    bool any = false;
    // Every start that matches keeps its marks; only failed ones are undone. The range includes
    // span_.count, so the skip may take all remaining units.
    for (size_t q = ui; q <= span_.count; ++q) {
      const size_t mark = changes_.size();
      if (Run(pi + 1, q, Pending::None))
        any = true;
      else
        Undo(mark);
      if (budget_ == 0) break;
    }
    return any;
  }
  // In Action mode a closing skip succeeds only if some value was set before it.
  if (last) return mode_ == Mode::Test || sets_ > 0;
  // The shortest skip is tried first and the first success ends the search. A pending Set passes
  // over the skipped units to the next one matched.
  for (size_t q = ui; q <= span_.count; ++q) {
    const size_t mark = changes_.size();
    if (Run(pi + 1, q, pending)) return true;
    Undo(mark);
    if (budget_ == 0) return false;
  }
  return false;
}

bool PhrasePatterns::Run(size_t pi, size_t ui, Pending pending) {
  const std::vector<uint8_t>& pattern = *pattern_;
  for (; pi < pattern.size(); ++pi) {
    if (!Spend()) return false;
    const uint8_t byte = pattern[pi];
    switch (byte) {
      case pars::PatternAny:
        if (ui >= span_.count) return false;
        if (pending == Pending::Set) SetValue(ui);
        // Begin and Join stay pending here: Begin, Any, 5 on the units 7 5 marks the second unit.
        if (pending == Pending::Set) pending = Pending::None;
        ++ui;
        break;
      case pars::PatternSkip: return RunSkip(pi, ui, pending);
      case pars::PatternBegin:
      case pars::PatternJoin:
        if (mode_ == Mode::Markers) pending = byte == pars::PatternBegin ? Pending::Begin : Pending::Join;
        break;
      case pars::PatternSet:
        if (mode_ == Mode::Action) pending = Pending::Set;
        break;
      default:
        if (ui >= span_.count || span_.At(ui) != byte) return false;
        if (pending == Pending::Set)
          SetValue(ui);
        else
          MarkUnit(ui, pending);
        pending = Pending::None;
        ++ui;
        break;
    }
  }
  // Markers may match just the front of the span, while the other modes must use up all units:
  // pattern 5 on units 5 9 passes only for markers.
  return mode_ == Mode::Markers || ui == span_.count;
}

bool PhrasePatterns::MatchMarkers(const std::vector<uint8_t>& pattern, const FeatureSpan& span, uint32_t* markers) {
  mode_ = Mode::Markers;
  pattern_ = &pattern;
  span_ = span;
  markers_ = markers;
  budget_ = MatchBudget;
  // A successful call leaves its log behind; clearing it keeps Undo(0) to the changes of this
  // call.
  changes_.clear();
  // Run can return true after the budget ran out, when an earlier start had matched, so the budget
  // is tested too.
  if (Run(0, 0, Pending::None) && budget_ > 0) return true;
  Undo(0);
  return false;
}

bool PhrasePatterns::Test(const std::vector<uint8_t>& pattern, const FeatureSpan& span) {
  mode_ = Mode::Test;
  pattern_ = &pattern;
  span_ = span;
  budget_ = MatchBudget;
  changes_.clear();
  return Run(0, 0, Pending::None) && budget_ > 0;
}

// Skip, Set, 5, Skip with value 9 turns 3 5 8 into 3 9 8; on 5 5 only the first unit changes.
bool PhrasePatterns::Act(const std::vector<uint8_t>& pattern, const FeatureSpan& span, uint8_t value) {
  mode_ = Mode::Action;
  pattern_ = &pattern;
  span_ = span;
  value_ = value;
  sets_ = 0;
  budget_ = MatchBudget;
  changes_.clear();
  if (Run(0, 0, Pending::None) && budget_ > 0) return true;
  Undo(0);
  return false;
}

}  // namespace snv
