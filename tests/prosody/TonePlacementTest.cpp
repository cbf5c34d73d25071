/*
 * Checks how TonePlacement turns the tone targets of syllables into the tone1, tone2 and step
 * fields of microsegment entries. Each case builds a FeatureModel from a word, a list of entries
 * and a list of targets, runs Finish once and compares the tone fields of the word's entries in
 * order. The entries hold marker values beforehand, so the comparison also shows which fields the
 * pass cleared and which it left alone.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "engine/framework/Microsegments.h"
#include "engine/prosody/FeatureModel.h"
#include "engine/prosody/TonePlacement.h"
#include "engine/prosody/ToneTarget.h"
#include "tests/prosody/CaseName.h"
#include "tests/prosody/Models.h"
#include "tests/prosody/Utterance.h"

namespace snv {
namespace {

using prosodytest::CaseName;
using prosodytest::Code;
using prosodytest::Owned;
using prosodytest::Utterance;
using prosodytest::VowelModel;
using tone_target::AnchorRhyme;
using tone_target::AnchorSonorant;
using tone_target::AnchorSonorantRhyme;
using tone_target::AnchorSyllable;

struct Entry {
  int segment;
  // Durations count tenths of a millisecond, so 1000 is 100 ms. The right phone comes before the
  // left one, in the order AddEntry takes them.
  uint16_t unitClass, right, left, duration, voiced;
};

struct Target {
  int syllable;
  uint32_t target;
};

struct Tones {
  int segment, entry;
  uint16_t tone1, tone2, step;
  // EXPECT_EQ on the vectors needs this comparison, and it covers the segment and entry numbers
  // too, so a tone on the wrong entry fails.
  friend bool operator==(const Tones&, const Tones&) = default;
};

// Used by GoogleTest in failure messages. The tone words print in hexadecimal, and std::dec
// restores decimal output for whatever the stream prints next.
std::ostream& operator<<(std::ostream& out, const Tones& t) {
  return out << "{segment " << t.segment << " entry " << t.entry << ": " << std::hex << t.tone1 << " " << t.tone2
             << " " << t.step << std::dec << "}";
}

struct PlacementCase {
  const char* name;
  const char* word;
  std::vector<Entry> entries;
  std::vector<Target> targets;
  std::vector<Tones> expected;  // every entry of the word, in order
};

void PrintTo(const PlacementCase& c, std::ostream* out) { *out << c.name; }

// Tones every entry holds before the pass, to show which the pass writes.
constexpr uint16_t Kept1 = 0x1111, Kept2 = 0x2222, KeptStep = 0x3333;

// The position is a percentage of the anchor's span and the width is in milliseconds.
uint32_t T(int kind, int value, int anchor, int position, int priority = 100, int width = 0) {
  return tone_target::Make(kind, value, anchor, position, priority, width);
}
uint16_t F(int kind, int value) { return tone_field::Make(kind, value); }

// "h a n": h is the onset (segment 1), a the nucleus (2), n the coda (3).
// Unless a case says otherwise each entry lasts 100 ms: items start at 0,
// 1000, 2000, 3000 and their middles lie at 500, 1500, 2500, 3500.
std::vector<PlacementCase> AllPlacementCases() {
  const uint16_t h = Code("h"), a = Code("a"), n = Code("n"), ai = Code("(ai)"), pause = 127;
  const std::vector<Entry> han = {
      {1, 0, a, h, 1000, 0}, {2, 1, a, h, 1000, 1}, {2, 0, n, a, 1000, 1}, {3, 1, n, a, 1000, 1}};
  const std::vector<Entry> voiceless = {
      {1, 0, a, h, 1000, 0}, {2, 1, a, h, 1000, 0}, {2, 0, n, a, 1000, 0}, {3, 1, n, a, 1000, 0}};
  // The onset is voiced and the first entry of the nucleus is not. The voiced rhyme thus starts at
  // 2000, while the plain rhyme starts at 1000 and the voiced part of the whole syllable at 0,
  // which tells the anchors apart.
  const std::vector<Entry> lateVoice = {
      {1, 0, a, h, 1000, 1}, {2, 1, a, h, 1000, 0}, {2, 0, n, a, 1000, 1}, {3, 1, n, a, 1000, 1}};
  const uint16_t H20 = F(1, 20), L5 = F(2, 5), H7 = F(1, 7), Down = F(5, 0);
  // A target goes to the first entry whose middle is at or after its time: 50 % of the 4000 long
  // syllable is 2000, so it lands on the entry with middle 2500. The tone is written to tone1
  // there and to tone2 of the entry before; past the last middle only tone2 of the last entry
  // takes it. So n entries offer n + 1 places: three targets do not fit one entry, and either the
  // nucleus is split into two or the first target is given up.
  return {
      {"AtZeroPercentOnTheFirstEntry", "h a n", han, {{0, T(1, 20, AnchorSyllable, 0)}},
       {{1, 0, H20, 0, 0}, {2, 0, 0, 0, 0}, {2, 1, 0, 0, 0}, {3, 0, 0, 0, 0}}},
      {"AtHundredPercentTone2OfTheLastEntry", "h a n", han, {{0, T(1, 20, AnchorSyllable, 100)}},
       {{1, 0, 0, 0, 0}, {2, 0, 0, 0, 0}, {2, 1, 0, 0, 0}, {3, 0, 0, H20, 0}}},
      {"AWidthOf50msHoldsTheToneOnTwoEntries", "h a n", han, {{0, T(1, 20, AnchorSyllable, 50, 100, 50)}},
       {{1, 0, 0, 0, 0}, {2, 0, 0, H20, 0}, {2, 1, H20, H20, 0}, {3, 0, H20, 0, 0}}},
      {"AWidthStartsHalfItEarlierAndEndsStrictlyAfter", "h a n", han,
       {{0, T(1, 20, AnchorSyllable, 50, 100, 100)}},
       {{1, 0, 0, H20, 0}, {2, 0, H20, 0, 0}, {2, 1, 0, H20, 0}, {3, 0, H20, 0, 0}}},
      {"SonorantTargetsSkipTheVoicelessOnset", "h a n", han, {{0, T(1, 20, AnchorSonorant, 0)}},
       {{1, 0, 0, H20, 0}, {2, 0, H20, 0, 0}, {2, 1, 0, 0, 0}, {3, 0, 0, 0, 0}}},
      {"SonorantAnchorsWithoutVoicedEntriesAreGivenUp", "h a n", voiceless,
       {{0, T(2, 5, AnchorSonorant, 50, 50)}, {0, T(1, 7, AnchorSonorant, 0, 80)}, {0, T(1, 20, AnchorSyllable, 0)}},
       {{1, 0, H20, 0, 0}, {2, 0, 0, 0, 0}, {2, 1, 0, 0, 0}, {3, 0, 0, 0, 0}}},
      {"RhymeAnchorStartsAfterTheOnset", "h a n", han, {{0, T(2, 5, AnchorRhyme, 50)}},
       {{1, 0, 0, 0, 0}, {2, 0, 0, L5, 0}, {2, 1, L5, 0, 0}, {3, 0, 0, 0, 0}}},
      {"SonorantRhymeAnchorIsTheVoicedRhyme", "h a n", lateVoice, {{0, T(2, 5, AnchorSonorantRhyme, 0)}},
       {{1, 0, 0, 0, 0}, {2, 0, 0, L5, 0}, {2, 1, L5, 0, 0}, {3, 0, 0, 0, 0}}},
      {"AStepMarksTheEntryAtTheScan", "h a n", han,
       {{0, T(5, 0, AnchorSyllable, 0)}, {0, T(1, 20, AnchorSyllable, 50)}},
       {{1, 0, 0, 0, Down}, {2, 0, 0, H20, 0}, {2, 1, H20, 0, 0}, {3, 0, 0, 0, 0}}},
      {"AStepHidesTheNextTone", "h a n", han,
       {{0, T(1, 20, AnchorSyllable, 0)}, {0, T(5, 0, AnchorSyllable, 0)}, {0, T(2, 5, AnchorSyllable, 0)}},
       {{1, 0, H20, 0, 0}, {2, 0, L5, 0, Down}, {2, 1, 0, 0, 0}, {3, 0, 0, 0, 0}}},
      {"TwoTargetsOnOneEntryMoveTheSecondOn", "h a n", han,
       {{0, T(1, 20, AnchorSyllable, 10)}, {0, T(2, 5, AnchorSyllable, 10)}},
       {{1, 0, H20, L5, 0}, {2, 0, L5, 0, 0}, {2, 1, 0, 0, 0}, {3, 0, 0, 0, 0}}},
      {"WidthsAreDroppedThenPositionsLowered", "h a n", han,
       {{0, T(1, 7, AnchorSyllable, 90, 100, 100)}, {0, T(2, 5, AnchorSyllable, 100)}},
       {{1, 0, 0, 0, 0}, {2, 0, 0, 0, 0}, {2, 1, 0, H7, 0}, {3, 0, H7, L5, 0}}},
      {"SplittingTheNucleusMakesRoom", "h a", {{2, 0, pause, a, 800, 1}},
       {{0, T(1, 1, AnchorSonorant, 10)}, {0, T(2, 2, AnchorSonorant, 20)}, {0, T(1, 3, AnchorSonorant, 30)}},
       {{2, 0, F(1, 1), F(2, 2), 0}, {2, 1, F(2, 2), F(1, 3), 0}}},
      {"ADiphthongIsNotSplitSoTheFirstIsGivenUp", "h (ai)", {{2, 0, pause, ai, 800, 1}},
       {{0, T(1, 1, AnchorSonorant, 10)}, {0, T(2, 2, AnchorSonorant, 20)}, {0, T(1, 3, AnchorSonorant, 30)}},
       {{2, 0, F(2, 2), F(1, 3), 0}}},
      {"ASyllableWithoutTargetsKeepsItsTones", "h a /n o", {{1, 0, a, h, 1000, 1}, {3, 0, Code("o"), n, 1000, 1}},
       {{1, T(1, 20, AnchorSyllable, 0)}}, {{1, 0, Kept1, Kept2, KeptStep}, {3, 0, H20, 0, 0}}},
  };
}

class Placement : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(Placement, Finish) {
  const PlacementCase& c = GetParam();
  Utterance u;
  u.Word(c.word);
  Owned<CMSegDuration> vowels = VowelModel({"a", "o", "(ai)"});
  FeatureModel model;
  const Stream& units = u.Units();
  model.Build(units.Data(), units.Length(), vowels.get());
  for (const Entry& e : c.entries) model.AddEntry(e.segment, e.unitClass, e.right, e.left, e.duration, e.voiced);
  // The markers can be set only once the entries exist. They are nonzero, so an entry the pass has
  // cleared differs from one it never touched.
  for (int s = 0; s < model.SegmentCount(); ++s)
    for (int k = 0; k < model.EntryCount(s); ++k) model.SetEntryTones(s, k, Kept1, Kept2, KeptStep);
  // Targets are added by syllable number, so the syllable table is built before them.
  model.BuildSyllableTable();
  for (const Target& t : c.targets) model.AddToneTarget(t.syllable, t.target);

  TonePlacement placement;
  placement.Finish(model);

  std::vector<Tones> seen;
  for (int s = 1; s < model.SegmentCount() - 1; ++s)
    for (int k = 0; k < model.EntryCount(s); ++k) {
      const MicrosegmentEntry& e = model.Segment(s).entries[k];
      seen.push_back({s, k, e.tone1, e.tone2, e.step});
    }
  EXPECT_EQ(seen, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, Placement, ::testing::ValuesIn(AllPlacementCases()), CaseName());

}  // namespace
}  // namespace snv
