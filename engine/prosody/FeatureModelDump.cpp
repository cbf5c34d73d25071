/*
 * Writes the model's state to the trace and changes nothing in it. DumpState walks the syllable
 * table and prints for each syllable its tone targets, then the segments in its range with their
 * entries, while two helpers build the text for one segment's attributes and one entry. Counts and
 * ranges come from syllable features, which can hold values outside the tables, so they are cut to
 * the table bounds before they index anything.
 */
#include <algorithm>
#include <string>

#include "engine/framework/DataDumps.h"
#include "engine/framework/Microsegments.h"
#include "engine/framework/Phonemes.h"
#include "engine/framework/Trace.h"
#include "engine/prosody/FeatureModel.h"
#include "engine/prosody/ToneTarget.h"

// The feature model as text, syllable by syllable with their targets,
// segments and microsegment entries.

namespace snv {

namespace {

constexpr uint32_t Category = TraceUnits;
constexpr int Level = TraceLevelUnits;

// A valued feature prints even at 0, as name(0); the others print their bare name, and only when
// nonzero.
std::string AttributeList(const SegmentRecord& s) {
  std::string text;
  for (const NamedFeature& f : NamedFeatures()) {
    const int value = s.Get(f.field);
    if (f.valued)
      text += std::string(f.name) + "(" + std::to_string(value) + ") ";
    else if (value != 0)
      text += std::string(f.name) + " ";
  }
  return text;
}

std::string EntryLine(const MicrosegmentEntry& e) {
  std::string line = MicrosegmentText(e.unitClass, e.left, e.right, e.duration);
  // A step of 0 prints nothing, but a nonzero step of some other kind than these two still prints
  // an empty up=.
  if (e.step != 0) {
    const int kind = tone_field::Kind(e.step);
    line += std::string(" up=") + (kind == tone_field::KindUpstep ? "^!" : kind == tone_field::KindDownstep ? "!" : "");
  }
  if (e.tone1 != 0) line += " tg1=" + tone_field::Text(e.tone1);
  if (e.tone2 != 0) line += " tg2=" + tone_field::Text(e.tone2);
  return line;
}

}  // namespace

void FeatureModel::DumpState() const {
  // The string arguments below are built before Trace is entered, so leaving here spares that work
  // when tracing is off.
  if (!TraceOn()) return;
  Trace(Category, Level, "\t", "Internal\n");
  Trace(Category, Level, "\t", "{\n");
  for (int s = 0; s < SyllableCount(); ++s) {
    const int32_t* f = syllables_[static_cast<size_t>(s)].features;
    Trace(Category, Level, "\t\t", "syllable(%d)\n", s);
    Trace(Category, Level, "\t\t", "{\n");
    // AddToneTarget goes on counting when the slots are full: after 12 calls the count is 12, and
    // 10 targets print here. A negative count prints none.
    const int targets = std::clamp(f[SyllableRecord::TargetCount], 0, SyllableRecord::MaxTargets);
    if (targets > 0) {
      Trace(Category, Level, "\t\t\t", "targets\n");
      Trace(Category, Level, "\t\t\t", "{\n");
      for (int k = 0; k < targets; ++k) {
        const auto target = static_cast<uint32_t>(f[SyllableRecord::FirstTarget + k]);
        Trace(Category, Level, "\t\t\t\t", "%s\n", tone_target::Text(target).c_str());
      }
      Trace(Category, Level, "\t\t\t", "}\n");
    }
    Trace(Category, Level, "\t\t\t", "segments\n");
    Trace(Category, Level, "\t\t\t", "{\n");
    // Tone programs may have rewritten the range: only real segments show.
    const int first = std::max(f[SyllableRecord::FirstSegment], 0);
    // A range that ends before it starts, such as 5 to 3, leaves the segments block empty.
    const int last = std::min(f[SyllableRecord::LastSegment], SegmentCount() - 1);
    for (int i = first; i <= last; ++i) {
      const SegmentRecord& seg = segments_[static_cast<size_t>(i)];
      // Durations are in tenths of a millisecond: 1234 prints as 123.4ms.
      Trace(Category, Level, "\t\t\t\t", "segment %s (%d,%d,%d) d=%d.%dms attr=%s\n", SampaOf(seg.Phone()),
            seg.Phone(), seg.UnitIndex(), seg.CodePosition(), seg.duration / 10, seg.duration % 10,
            AttributeList(seg).c_str());
      Trace(Category, Level, "\t\t\t\t", "{\n");
      for (uint32_t k = 0; k < seg.entryCount; ++k)
        Trace(Category, Level, "\t\t\t\t\t", "%s\n", EntryLine(seg.entries[k]).c_str());
      Trace(Category, Level, "\t\t\t\t", "}\n");
    }
    Trace(Category, Level, "\t\t\t", "}\n");
    Trace(Category, Level, "\t\t", "}\n");
  }
  Trace(Category, Level, "\t", "}\n");
}

}  // namespace snv
