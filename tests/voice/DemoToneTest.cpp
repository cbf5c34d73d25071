#include <gtest/gtest.h>

#include <ostream>

#include <set>

#include "engine/prosody/ToneTarget.h"
#include "tests/prosody/CaseName.h"
#include "tests/voice/BuiltVoice.h"
#include "tests/voice/VoiceProsody.h"

namespace german {
namespace {

using snv::FeatureModel;
using snv::SyllableRecord;

snv::ToneCode Code(const char* label) { return *snv::ReadToneLabel(label); }

// The tone codes the program has an entry for.
std::set<snv::ToneCode> Entries() {
  auto tones = test::LoadTones();
  std::set<snv::ToneCode> codes;
  const std::vector<uint8_t>& jump = tones->JumpBytes();
  for (size_t at = 0; at + 8 <= jump.size(); at += 8) codes.insert(static_cast<snv::ToneCode>(jump[at] | jump[at + 1] << 8));
  return codes;
}

TEST(DemoTones, TheProgramHasAnEntryForEveryToneOfGermanIntonation) {
  const std::set<snv::ToneCode> entries = Entries();
  for (const char* label : {"H*", "L+H*", "!H*", "L*+H", "L-L%", "L-H%", "H-H%", "L-", "H-"})
    EXPECT_TRUE(entries.count(Code(label))) << label;
}

// The syllable that holds a segment.
int SyllableOf(const FeatureModel& model, int segment) {
  for (int s = 0; s < model.SyllableCount(); ++s) {
    const SyllableRecord& syllable = model.Syllable(s);
    if (segment >= syllable.features[SyllableRecord::FirstSegment] &&
        segment <= syllable.features[SyllableRecord::LastSegment])
      return s;
  }
  return -1;
}

struct Placed {
  int syllable;
  int segment;
  uint16_t tone;
  bool voiced;
};

// Every target the placement wrote, in time order. A target at an entry is
// that entry's tone1 and the tone2 of the entry before it in its syllable
// (so that the pitch runs on across the join); a target at the syllable's
// end is the tone2 of its last entry.
std::vector<Placed> PlacedTones(const FeatureModel& model) {
  struct At {
    int segment;
    const snv::MicrosegmentEntry* entry;
  };
  std::vector<At> entries;
  for (int s = 1; s + 1 < model.SegmentCount(); ++s)
    for (uint32_t e = 0; e < model.Segment(s).entryCount; ++e) entries.push_back({s, &model.Segment(s).entries[e]});
  std::vector<Placed> placed;
  for (size_t i = 0; i < entries.size(); ++i) {
    const At& at = entries[i];
    const int syllable = SyllableOf(model, at.segment);
    const bool voiced = at.entry->unitFlag != 0;
    for (uint16_t tone : {at.entry->step, at.entry->tone1})
      if (tone != 0) placed.push_back({syllable, at.segment, tone, voiced});
    const bool lastOfSyllable = i + 1 == entries.size() || SyllableOf(model, entries[i + 1].segment) != syllable;
    if (lastOfSyllable && at.entry->tone2 != 0) placed.push_back({syllable, at.segment, at.entry->tone2, voiced});
  }
  return placed;
}

uint16_t Field(int kind, int value) { return static_cast<uint16_t>(kind << 10 | (value & 0x3FF)); }

struct AccentCase {
  const char* name;
  const char* accent;
  std::vector<uint16_t> fields;  // in time order
};

std::ostream& operator<<(std::ostream& out, const AccentCase& c) { return out << c.name; }

class AccentTargets : public ::testing::TestWithParam<AccentCase> {};

// "Guten Morgen" with the accent on "Morgen": its targets lie on the voiced
// part of the rhyme of "Mor", the stressed syllable, and nowhere else (a
// downstep mark is no target: it stands at the syllable's start).
TEST_P(AccentTargets, LieOnTheStressedSyllablesSonorantRhyme) {
  const AccentCase& c = GetParam();
  test::VoiceProsody prosody;
  const FeatureModel& model = prosody.Run(test::Sentence("g 'u: t @ n | m 'O 6 g @ n"), {{1, Code(c.accent)}});
  const std::vector<Placed> placed = PlacedTones(model);
  std::vector<uint16_t> fields;
  for (const Placed& p : placed) {
    fields.push_back(p.tone);
    EXPECT_EQ(p.syllable, 2) << "the stressed syllable of Morgen";
    if (p.tone >> 10 == 5) continue;
    EXPECT_TRUE(p.voiced);
    const SyllableRecord& syllable = model.Syllable(p.syllable);
    EXPECT_GE(p.segment, syllable.features[SyllableRecord::FirstSegment] + syllable.features[SyllableRecord::OnsetCount])
        << "in the rhyme";
  }
  EXPECT_EQ(fields, c.fields);
}

INSTANTIATE_TEST_SUITE_P(
    GermanAccents, AccentTargets,
    ::testing::Values(AccentCase{"HighPeak", "H*", {Field(1, 0)}},
                      AccentCase{"Rise", "L+H*", {Field(2, 0), Field(1, 10)}},
                      AccentCase{"DownsteppedPeak", "!H*", {Field(5, 0), Field(1, 0)}}),
    snv::prosodytest::CaseName());

// L*+H: low in the stressed syllable, high in the one after it.
TEST(DemoTones, ALowRiseClimbsIntoTheNextSyllable) {
  test::VoiceProsody prosody;
  const FeatureModel& model = prosody.Run(test::Sentence("g 'u: t @ n | m 'O 6 g @ n"), {{1, Code("L*+H")}});
  const std::vector<Placed> placed = PlacedTones(model);
  ASSERT_EQ(placed.size(), 2u);
  EXPECT_EQ(placed[0].tone, Field(2, 0));
  EXPECT_EQ(placed[0].syllable, 2);
  EXPECT_EQ(placed[1].tone, Field(1, 0));
  EXPECT_EQ(placed[1].syllable, 3);
}

struct BoundaryCase {
  const char* name;
  const char* boundary;
  uint16_t end;  // the field at the very end of the phrase
};

std::ostream& operator<<(std::ostream& out, const BoundaryCase& c) { return out << c.name; }

class BoundaryTargets : public ::testing::TestWithParam<BoundaryCase> {};

// On the phrase's last syllable, after the accent there: the last field of
// the utterance is the boundary's end, on its last entry.
TEST_P(BoundaryTargets, EndThePhraseOnItsLastEntry) {
  const BoundaryCase& c = GetParam();
  test::VoiceProsody prosody;
  const FeatureModel& model =
      prosody.Run(test::Sentence("d 'a s | h 'au s"), {{1, Code("H*")}, {1, Code(c.boundary)}});
  const std::vector<Placed> placed = PlacedTones(model);
  ASSERT_FALSE(placed.empty());
  EXPECT_EQ(placed.back().tone, c.end);
  EXPECT_EQ(placed.back().syllable, model.SyllableCount() - 1);
  const snv::SegmentRecord& last = model.Segment(model.SegmentCount() - 2);
  EXPECT_EQ(last.entries[last.entryCount - 1].tone2, c.end) << "at the end of the last entry";
  EXPECT_EQ(placed.front().tone, Field(1, 0)) << "the accent's peak stays";
}

INSTANTIATE_TEST_SUITE_P(
    GermanBoundaries, BoundaryTargets,
    ::testing::Values(BoundaryCase{"StatementFalls", "L-L%", Field(2, -20)},
                      BoundaryCase{"ContinuationRises", "L-H%", Field(3, 100)},
                      BoundaryCase{"QuestionRisesHigh", "H-H%", Field(3, 140)},
                      BoundaryCase{"LowPhraseAccent", "L-", Field(2, 0)},
                      BoundaryCase{"HighPhraseAccent", "H-", Field(1, 0)}),
    snv::prosodytest::CaseName());

}  // namespace
}  // namespace german
