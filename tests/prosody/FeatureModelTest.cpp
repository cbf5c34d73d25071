/*
 * Tests how a stream of units becomes a table of segments with prosodic features, and what the
 * views on that table allow. An Utterance builds the stream, Build() fills the segments between
 * two sentinels, MarkSentinels() optionally completes the sentinels' flags, and
 * BuildSyllableTable() then derives the syllables. Later parts work on a small fixed model: access
 * outside the tables, splitting and rescaling of entries, register presets for a tone run, and
 * finally the text dump. Most parts are tables of cases run by one parameterized test.
 */
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/framework/Microsegments.h"
#include "engine/framework/TextReference.h"
#include "engine/framework/Trace.h"
#include "engine/prosody/FeatureModel.h"
#include "engine/prosody/ToneTarget.h"
#include "tests/prosody/CaseName.h"
#include "tests/prosody/Models.h"
#include "tests/prosody/Utterance.h"

namespace snv {

// Has to be in the namespace of MicrosegmentEntry, outside the unnamed one below, so that gtest
// finds it by argument-dependent lookup when vectors of entries differ.
void PrintTo(const MicrosegmentEntry& e, std::ostream* out) {
  *out << "{class " << e.unitClass << " " << e.left << "->" << e.right << " " << e.duration << " flag " << e.unitFlag
       << " tones " << e.tone1 << "," << e.tone2 << "," << e.step << "}";
}

namespace {

using prosodytest::CaseName;
using prosodytest::Code;
using prosodytest::Owned;
using prosodytest::Utterance;
using prosodytest::VowelModel;

// A feature of a segment by its dump name, or "phone", "unit", "position";
// "segments" is the table's size.
int FeatureOf(const FeatureModel& model, int segment, const std::string& name) {
  // Answered before a segment is fetched, because the segment number has no meaning for this name.
  if (name == "segments") return model.SegmentCount();
  const SegmentRecord& s = model.Segment(segment);
  if (name == "phone") return s.Phone();
  if (name == "unit") return s.UnitIndex();
  if (name == "position") return s.CodePosition();
  for (const NamedFeature& f : NamedFeatures())
    if (name == f.name) return s.Get(f.field);
  // The recorded failure is what reveals a misspelled name: -1 alone could pass, as it is the
  // expected unit and position of a sentinel.
  ADD_FAILURE() << "no feature " << name;
  return -1;
}

struct Expect {
  int segment;
  const char* feature;
  int value;
};

// WithVowels passes a duration model to Build(), which lets it tell vowels from other phones.
// WithSentinels passes none and calls MarkSentinels() afterwards. Features does neither.
enum class Passes { Features, WithVowels, WithSentinels };

struct FeatureCase {
  const char* name;
  std::function<void(Utterance&)> input;
  Passes passes;
  std::vector<Expect> expected;
};

void PrintTo(const FeatureCase& c, std::ostream* out) { *out << c.name; }

// Serves the case of 300 phones in one syllable, which shows two kinds of overflow: syl:nSegs
// stops at its limit of 15, while the foot, word and accent unit counts keep the low 8 bits, 300 -
// 256 = 44.
std::string Repeat(const std::string& phone, int n) {
  std::string word;
  for (int i = 0; i < n; ++i) word += phone + " ";
  return word;
}

// Segment 0 is the leading sentinel; a pause follows the last phone of an
// RP-final word that is not the last word.
std::vector<FeatureCase> AllFeatureCases() {
  // A larger phrase end includes the smaller ones: after an IP the next word starts an IP, AP and
  // RP, after an AP an AP and RP, after an RP just that. Counts restart with their phrase, so one
  // word before an IP and two after give ip:nWords 1 and 2. Feet start at a phrase start or at a
  // stressed syllable of a content word; a function word loses its stress. With vowels known,
  // seg:pos is 0 before the nucleus, 1 in it and 2 after, and a vowel that follows a coda
  // consonant stays 2.
  return {
      {"OneWordOfOneSyllable", [](Utterance& u) { u.Word("h a"); }, Passes::Features,
       {{0, "segments", 4},    {1, "word:iIP", 1},    {2, "word:fIP", 1},   {1, "word:iAP", 1},
        {2, "word:fAP", 1},    {1, "word:iRP", 1},    {2, "word:fRP", 1},   {1, "seg:iSyl", 1},
        {1, "seg:fSyl", 0},    {2, "seg:fSyl", 1},    {2, "syl:nSegs", 2},  {1, "syl:iSfoot", 1},
        {2, "syl:fSfoot", 1},  {1, "syl:iAunit", 1},  {2, "syl:fAunit", 1}, {1, "sfoot:nSegs", 2},
        {1, "sfoot:iIP", 1},   {2, "sfoot:fAP", 1},   {1, "aunit:fIP", 1},  {1, "ip:nWords", 1},
        {2, "ip:nSyl", 1},     {1, "ip:nAUs", 1},     {1, "ip:nSFs", 1},    {2, "rp:nWords", 1}}},
      {"FirstOfThreeWordsEndsAnIP", [](Utterance& u) { u.Word("d a").IP().Word("b i").Word("z o"); }, Passes::Features,
       {{0, "segments", 9},  {3, "phone", 127},   {3, "unit", 0},      {4, "word:iIP", 1},  {4, "word:iAP", 1},
        {4, "word:iRP", 1},  {6, "word:iIP", 0},  {6, "word:iAP", 0},  {6, "word:iRP", 0},  {1, "ip:nWords", 1},
        {4, "ip:nWords", 2}, {7, "ip:nWords", 2}, {3, "ip:nWords", 1}, {7, "word:fIP", 1}}},
      {"FirstOfThreeWordsEndsAnAP", [](Utterance& u) { u.Word("d a").AP().Word("b i").Word("z o"); }, Passes::Features,
       {{0, "segments", 9},  {3, "phone", 127},   {4, "word:iAP", 1},  {4, "word:iIP", 0},  {4, "word:iRP", 1},
        {6, "word:iAP", 0},  {6, "word:iRP", 0},  {1, "ap:nWords", 1}, {4, "ap:nWords", 2}, {1, "ip:nWords", 3}}},
      {"FirstOfThreeWordsEndsAnRP", [](Utterance& u) { u.Word("d a").RP().Word("b i").Word("z o"); }, Passes::Features,
       {{0, "segments", 9},  {3, "phone", 127},   {4, "word:iRP", 1},  {4, "word:iAP", 0},  {6, "word:iRP", 0},
        {1, "rp:nWords", 1}, {4, "rp:nWords", 2}, {4, "ap:nWords", 3}}},
      {"PauseCopiesTheLastPhone", [](Utterance& u) { u.Word("h a^1").RP().Word("d u"); }, Passes::Features,
       {{3, "phone", 127},
        {2, "seg:long", 1},
        {3, "seg:long", 0},
        {3, "unit", 0},
        {3, "position", 1},
        {3, "word:fRP", 1},
        {3, "seg:fSyl", 1},
        {3, "syl:fWord", 1}}},
      {"AccentedWordBeginsAnAccentUnit", [](Utterance& u) { u.Word("h a").Word("d u").Accent(); }, Passes::Features,
       {{3, "word:accL", 1}, {3, "word:accP", 1}, {3, "syl:iAunit", 1}, {2, "syl:fAunit", 1}, {1, "aunit:nSegs", 2},
        {1, "ip:nAUs", 2}}},
      {"NoAccentBeforeAccent", [](Utterance& u) { u.Word("h a").NoAccent().Accent(); }, Passes::Features,
       {{1, "word:accL", 0}, {1, "word:accP", 0}}},
      {"NoMoreAccentAndEmphasize",
       [](Utterance& u) {
         // NoMoreAccent() leaves the first word's own accent alone and cancels the one on "d u".
         // Emphasize() on "z i" overrides the cancellation and raises word:accL to 2, so an accent
         // unit starts at segment 5 but not at segment 3.
         u.Word("h a").Accent().NoMoreAccent().Word("d u").Accent().Word("z i").Accent().Emphasize();
       },
       Passes::Features,
       {{1, "word:accL", 1},
        {3, "word:accL", 0},
        {3, "word:accP", 0},
        {3, "syl:iAunit", 0},
        {5, "word:accL", 2},
        {5, "word:accP", 1},
        {5, "syl:iAunit", 1}}},
      {"StressedFunctionWord", [](Utterance& u) { u.Word("h a").Word("*d e").Function(); }, Passes::Features,
       {{3, "word:func", 1}, {3, "syl:stress", 0}, {3, "syl:iSfoot", 0}, {1, "sfoot:nSegs", 4}, {1, "sfoot:nSyl", 2}}},
      {"StressedContentWordBeginsAFoot", [](Utterance& u) { u.Word("h a").Word("*d e"); }, Passes::Features,
       {{3, "syl:stress", 1}, {4, "syl:stress", 1}, {3, "syl:iSfoot", 1}, {2, "syl:fSfoot", 1}, {1, "sfoot:nSegs", 2},
        {3, "sfoot:iIP", 0}, {1, "ip:nSFs", 2}}},
      {"StressedFunctionWordAtPhraseStart", [](Utterance& u) { u.Word("*d e").Function().Word("h a"); },
       Passes::Features, {{1, "syl:stress", 0}, {1, "syl:iSfoot", 1}, {1, "sfoot:nSegs", 4}}},
      {"SyllableMarks", [](Utterance& u) { u.Word("h a /l o"); }, Passes::Features,
       {{2, "seg:fSyl", 1}, {3, "seg:iSyl", 1}, {1, "syl:iWord", 1}, {2, "syl:iWord", 1}, {3, "syl:iWord", 0},
        {3, "syl:fWord", 1}, {1, "syl:fWord", 0}, {1, "word:nSyl", 2}, {4, "word:nSegs", 4}, {3, "syl:nSegs", 2},
        {1, "sfoot:nSyl", 2}}},
      {"LengthMarks", [](Utterance& u) { u.Word("h a^1 n a^2"); }, Passes::Features,
       {{2, "seg:long", 1}, {4, "seg:long", 2}, {3, "seg:long", 0}}},
      {"LongSyllableAndFoot", [](Utterance& u) { u.Word(Repeat("t", 300)); }, Passes::Features,
       {{0, "segments", 302},
        {1, "syl:nSegs", 15},
        {1, "sfoot:nSegs", 44},
        {300, "sfoot:nSegs", 44},
        {1, "word:nSegs", 44},
        {1, "aunit:nSegs", 44}}},
      {"TwoIPs", [](Utterance& u) { u.Word("h a").IP().Word("*d u").Word("z i"); }, Passes::Features,
       {{1, "ip:nSyl", 1}, {2, "ip:nWords", 1}, {3, "ip:nWords", 1}, {4, "ip:nSyl", 2}, {7, "ip:nWords", 2},
        {4, "ip:nSFs", 1}, {4, "ip:nAUs", 1}, {6, "sfoot:nSyl", 2}}},
      {"SentinelsAfterTheFeaturePasses", [](Utterance& u) { u.Word("h a"); }, Passes::Features,
       {{0, "syl:fSfoot", 1},
        {0, "syl:fAunit", 1},
        {0, "seg:iSyl", 0},
        {0, "word:iIP", 0},
        {0, "sfoot:nSegs", 0},
        {3, "seg:fSyl", 0},
        {0, "unit", -1},
        {3, "position", -1}}},
      {"SentinelsWithADurationModel", [](Utterance& u) { u.Word("h a"); }, Passes::WithSentinels,
       {{0, "syl:fSfoot", 1},
        {0, "syl:fAunit", 1},
        {0, "seg:iSyl", 1},
        {0, "syl:iSfoot", 1},
        {0, "word:iIP", 1},
        {0, "aunit:iIP", 1},
        {0, "seg:fSyl", 0},
        {3, "seg:fSyl", 1},
        {3, "word:fRP", 1},
        {3, "sfoot:fAP", 1},
        {3, "seg:iSyl", 0}}},
      {"PlacesWithoutADurationModel", [](Utterance& u) { u.Word("h a /l o n"); }, Passes::Features,
       {{1, "seg:pos", 0}, {2, "seg:pos", 0}, {4, "seg:pos", 0}, {5, "seg:pos", 0}}},
      {"PlacesWithADurationModel", [](Utterance& u) { u.Word("h a /l o n").Word("a o n a"); }, Passes::WithVowels,
       {{1, "seg:pos", 0},
        {2, "seg:pos", 1},
        {3, "seg:pos", 0},
        {4, "seg:pos", 1},
        {5, "seg:pos", 2},
        {6, "seg:pos", 1},
        {7, "seg:pos", 1},
        {8, "seg:pos", 2},
        {9, "seg:pos", 2}}},
      {"ZeroCodesTakePositions", [](Utterance& u) { u.Codes({0, Code("h"), 0, Code("a")}); }, Passes::Features,
       {{0, "segments", 4}, {1, "seg:iSyl", 1}, {1, "syl:iWord", 1}, {1, "position", 1}, {2, "position", 3}}},
      {"UnitsWithoutPhonemesTakeOrdinals",
       [](Utterance& u) { u.Event().Raw(std::vector<uint8_t>(TextReferenceSize, 0x61)).Word("h a"); },
       Passes::Features, {{0, "segments", 4}, {1, "unit", 2}, {1, "word:iIP", 1}}},
  };
}

class FeatureCases : public ::testing::TestWithParam<FeatureCase> {};

TEST_P(FeatureCases, Build) {
  const FeatureCase& c = GetParam();
  Utterance u;
  c.input(u);
  Owned<CMSegDuration> vowels = VowelModel({"a", "o"});
  FeatureModel model;
  const Stream& units = u.Units();
  model.Build(units.Data(), units.Length(), c.passes == Passes::WithVowels ? vowels.get() : nullptr);
  // Has to follow Build(), which creates the sentinels that this call marks.
  if (c.passes == Passes::WithSentinels) model.MarkSentinels();
  for (const Expect& e : c.expected) {
    // Stops before FeatureOf() would fetch a segment that does not exist.
    ASSERT_LT(e.segment, model.SegmentCount()) << e.feature;
    EXPECT_EQ(FeatureOf(model, e.segment, e.feature), e.value) << "segment " << e.segment << " " << e.feature;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, FeatureCases, ::testing::ValuesIn(AllFeatureCases()),
                         CaseName());

// The first foot and accent unit close an empty one before them, which leaves its final flags on
// segment 0. Going through the named features catches a stray flag that a list of expected values
// would miss. The names are compared in the order of NamedFeatures().
TEST(FeatureModel, TheLeadingSentinelCarriesOnlyTheEmptyFootAndAccentUnit) {
  Utterance u;
  u.Word("h a").Word("*d u").Accent();
  FeatureModel model;
  const Stream& units = u.Units();
  model.Build(units.Data(), units.Length(), nullptr);
  std::vector<std::string> set;
  for (const NamedFeature& f : NamedFeatures())
    if (model.Segment(0).Get(f.field) != 0) set.push_back(f.name);
  EXPECT_EQ(set, (std::vector<std::string>{"syl:fAunit", "syl:fSfoot"}));
}

// An event brings no phonemes, so the table has nothing between its sentinels, and the later
// passes must cope with that.
TEST(FeatureModel, AnEmptyCallHoldsTheTwoSentinels) {
  Utterance u;
  u.Event();
  FeatureModel model;
  const Stream& units = u.Units();
  model.Build(units.Data(), units.Length(), nullptr);
  model.MarkSentinels();
  model.BuildSyllableTable();
  ASSERT_EQ(model.SegmentCount(), 2);
  EXPECT_EQ(model.SyllableCount(), 0);
  EXPECT_EQ(model.Segment(0).Get(feature::SylFSfoot), 0);  // no foot starts
  // Building again on the same object, now with a null pointer and length 0, must replace the old
  // table: the size stays 2 and does not grow to 4.
  model.Build(nullptr, 0, nullptr);
  EXPECT_EQ(model.SegmentCount(), 2);
}

// ---- The syllable table ---------------------------------------------------

struct Syllable {
  // First and last are segment numbers, both inclusive. The other three count the phones placed in
  // onset, nucleus and coda.
  int unit, stress, first, last, onset, nucleus, coda;
  friend bool operator==(const Syllable&, const Syllable&) = default;
};

std::ostream& operator<<(std::ostream& out, const Syllable& s) {
  return out << "{unit " << s.unit << " stress " << s.stress << " " << s.first << ".." << s.last << " places "
             << s.onset << "," << s.nucleus << "," << s.coda << "}";
}

struct SyllableCase {
  const char* name;
  std::function<void(Utterance&)> input;
  bool withVowels;
  std::vector<Syllable> expected;
};

void PrintTo(const SyllableCase& c, std::ostream* out) { *out << c.name; }

std::vector<SyllableCase> AllSyllableCases() {
  // A pause extends a syllable's segment range but is not counted in its places: "a" with a pause
  // covers segments 1 to 2 and yet has one phone. Without a duration model no vowel is known, so
  // "h a n" counts as three onset phones. The unit is the position in the stream, so an event
  // between two words leaves a gap from 0 to 2.
  return {
      {"PauseClosesAOnePhoneSyllable", [](Utterance& u) { u.Word("a").RP().Word("h a"); }, false,
       {{0, 0, 1, 2, 1, 0, 0}, {1, 0, 3, 4, 2, 0, 0}}},
      {"WithoutADurationModelAllIsOnset", [](Utterance& u) { u.Word("h a n"); }, false, {{0, 0, 1, 3, 3, 0, 0}}},
      {"WithADurationModel", [](Utterance& u) { u.Word("*h a n"); }, true, {{0, 1, 1, 3, 1, 1, 1}}},
      {"TwoSyllablesOneStressed", [](Utterance& u) { u.Word("h a /*l o"); }, false,
       {{0, 0, 1, 2, 2, 0, 0}, {0, 1, 3, 4, 2, 0, 0}}},
      {"PausesAreNotCounted", [](Utterance& u) { u.Word("h a").IP().Event().Word("o"); }, true,
       {{0, 0, 1, 3, 1, 1, 0}, {2, 0, 4, 4, 0, 1, 0}}},
      {"NoWords", [](Utterance& u) { u.Event(); }, true, {}},
  };
}

class SyllableCases : public ::testing::TestWithParam<SyllableCase> {};

TEST_P(SyllableCases, Table) {
  const SyllableCase& c = GetParam();
  Utterance u;
  c.input(u);
  Owned<CMSegDuration> vowels = VowelModel({"a", "o"});
  FeatureModel model;
  const Stream& units = u.Units();
  model.Build(units.Data(), units.Length(), c.withVowels ? vowels.get() : nullptr);
  // Marking gives the sentinels syllable flags of their own. The expected tables still start at
  // segment 1, so this also checks that sentinels do not turn into syllables.
  if (c.withVowels) model.MarkSentinels();
  model.BuildSyllableTable();
  std::vector<Syllable> seen;
  for (int s = 0; s < model.SyllableCount(); ++s) {
    const int32_t* f = model.Syllable(s).features;
    // Features 0 and 3 are left out here and checked to be 0 below; feature 3 is the count of tone
    // targets, and none has been added yet.
    seen.push_back({f[1], f[2], f[4], f[5], f[6], f[7], f[8]});
    EXPECT_EQ(f[0], 0);
    EXPECT_EQ(f[3], 0);
  }
  EXPECT_EQ(seen, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, SyllableCases, ::testing::ValuesIn(AllSyllableCases()),
                         CaseName());

// ---- Views ------------------------------------------------------------------

class FeatureViews : public ::testing::Test {
 protected:
  // The table has four segments, a sentinel, h, a and a sentinel, and one syllable. The utterance
  // is destroyed when SetUp() returns, so the tests must get by with what the model itself holds.
  void SetUp() override {
    Utterance u;
    u.Word("h a");
    const Stream& units = u.Units();
    model_.Build(units.Data(), units.Length(), nullptr);
    model_.BuildSyllableTable();
  }
  FeatureModel model_;
};

struct BoundsCase {
  const char* name;
  std::function<int64_t(FeatureModel&)> call;
  int64_t result;
  bool errorFlag;
};

void PrintTo(const BoundsCase& c, std::ostream* out) { *out << c.name; }

std::vector<BoundsCase> AllBoundsCases() {
  // Bad syllable, feature or target numbers set errorFlag, while bad segment, entry or byte
  // numbers just give 0. Byte numbers are cut to 16 bits, so 0x10000 reads byte 0, the phone code.
  // A sentinel's unit index is -1, with its bits set, hence 0xF from byte 27. For h, code 104, a
  // shift of 3 gives 13, and two bits of that give 1.
  return {
      {"PhoneBeforeTheTable", [](FeatureModel& m) { return m.Phone(-1); }, 0, false},
      {"PhoneAfterTheTable", [](FeatureModel& m) { return m.Phone(4); }, 0, false},
      {"PhoneInside", [](FeatureModel& m) { return m.Phone(1); }, 'h', false},
      {"BitsOfNoSegment", [](FeatureModel& m) { return m.FeatureBits(9, 0, 0, 8); }, 0, false},
      {"BitsBeyondByte31", [](FeatureModel& m) { return m.FeatureBits(1, 32, 0, 8); }, 0, false},
      {"BitsUseTheLow16BitsOfTheByte", [](FeatureModel& m) { return m.FeatureBits(1, 0x10000, 0, 8); }, 'h', false},
      {"BitsOfTheSentinelsUnitIndex", [](FeatureModel& m) { return m.FeatureBits(0, 27, 4, 4); }, 0xF, false},
      {"BitsShiftedAndMasked", [](FeatureModel& m) { return m.FeatureBits(1, 0, 3, 2); }, ('h' >> 3) & 3, false},
      {"FeatureOfNoSyllable", [](FeatureModel& m) { return m.GetSyllableFeature(1, 4); }, 0, true},
      {"FeatureIndex32", [](FeatureModel& m) { return m.GetSyllableFeature(0, 32); }, 0, true},
      {"FeatureIndexNegative", [](FeatureModel& m) { return m.GetSyllableFeature(0, -1); }, 0, true},
      {"FeatureInside", [](FeatureModel& m) { return m.GetSyllableFeature(0, 5); }, 2, false},
      {"SetFeatureOfNoSyllable",
       [](FeatureModel& m) {
         // Reads syllable 0 after the refused write to syllable 1, to show that the value did not
         // land in the neighbouring record.
         m.SetSyllableFeature(1, 9, 7);
         return m.GetSyllableFeature(0, 9);
       },
       0, true},
      {"TargetOfNoSyllable", [](FeatureModel& m) { m.AddToneTarget(-1, 5); return m.GetSyllableFeature(0, 3); }, 0,
       true},
      {"TargetIndex10", [](FeatureModel& m) { return m.GetToneTarget(0, 10); }, 0, true},
      {"EntriesOfNoSegment", [](FeatureModel& m) { return m.EntryCount(-1); }, 0, false},
      {"DurationOfNoEntry", [](FeatureModel& m) { return m.EntryDuration(1, 0); }, 0, false},
      {"TonesOfNoEntry",
       [](FeatureModel& m) {
         m.SetEntryTones(1, 0, 1, 2, 3);
         m.SetEntryTones(7, 0, 1, 2, 3);
         return m.EntryCount(1);
       },
       0, false},
      {"SplitOfNoEntry", [](FeatureModel& m) { return m.SplitEntry(1, 0); }, 0, false},
      {"NucleusOfNoSegment", [](FeatureModel& m) { return m.InNucleus(-1); }, 0, false},
      {"DurationOfNoSegmentIgnored",
       [](FeatureModel& m) {
         m.SetDuration(99, 5);
         m.AddEntry(99, 0, 1, 1, 1, 1);
         return m.LengthMarkIsOne(99) || m.LengthMarkIsTwo(99);
       },
       0, false},
  };
}

class ViewBounds : public FeatureViews, public ::testing::WithParamInterface<BoundsCase> {};

TEST_P(ViewBounds, ReadZeroAndWriteNothing) {
  const BoundsCase& c = GetParam();
  // Cleared so that the flag checked below can come from this call alone.
  model_.errorFlag = false;
  EXPECT_EQ(c.call(model_), c.result);
  EXPECT_EQ(model_.errorFlag, c.errorFlag);
}

INSTANTIATE_TEST_SUITE_P(Cases, ViewBounds, ::testing::ValuesIn(AllBoundsCases()),
                         CaseName());

// A syllable has ten target slots. The eleventh call leaves them as they were, yet the count in
// feature 3 goes on to 11, so the count may exceed what can be read back.
TEST_F(FeatureViews, AnEleventhTargetIsNotStoredButCounted) {
  for (uint32_t t = 1; t <= 11; ++t) model_.AddToneTarget(0, t);
  EXPECT_TRUE(model_.errorFlag);
  EXPECT_EQ(model_.GetSyllableFeature(0, 3), 11);
  for (int k = 0; k < 10; ++k) EXPECT_EQ(model_.GetToneTarget(0, k), static_cast<uint32_t>(k + 1));
}

// Feature 3 can be written like other features, so the stored count may be out of range. From -1,
// adding a target must not write before the first slot; the count still moves on to 0.
TEST_F(FeatureViews, ATargetCountSetByAProgramBeyondTheTargetsStoresNothing) {
  model_.SetSyllableFeature(0, 3, -1);
  model_.AddToneTarget(0, 0x1234);
  EXPECT_TRUE(model_.errorFlag);
  EXPECT_EQ(model_.GetSyllableFeature(0, 3), 0);
  for (int k = 0; k < 10; ++k) EXPECT_EQ(model_.GetToneTarget(0, k), 0u);
}

// A segment holds four entries. The durations 10 to 14 tell them apart: entry 3 has 13, so it was
// the fifth that was dropped and not an earlier one. No error flag is involved.
TEST_F(FeatureViews, AFifthEntryIsIgnored) {
  for (uint16_t k = 0; k < 5; ++k) model_.AddEntry(1, 0, 'a', 'h', static_cast<uint16_t>(10 + k), 1);
  ASSERT_EQ(model_.EntryCount(1), 4);
  EXPECT_EQ(model_.EntryDuration(1, 3), 13);
  const MicrosegmentEntry& e = model_.Segment(1).entries[0];
  EXPECT_EQ(e.unitClass, 0);
  EXPECT_EQ(e.right, 'a');
  EXPECT_EQ(e.left, 'h');
  EXPECT_EQ(e.unitFlag, 1);
  EXPECT_EQ(e.tone1 | e.tone2 | e.step, 0);
}

// ---- Splitting an entry --------------------------------------------------------

struct SplitCase {
  const char* name;
  std::vector<MicrosegmentEntry> before;
  int entry;
  int result;
  std::vector<MicrosegmentEntry> after;
};

void PrintTo(const SplitCase& c, std::ostream* out) { *out << c.name; }


std::vector<SplitCase> AllSplitCases() {
  // The phone to be split is the third value for class 0 and the second for class 1. The new entry
  // joins that phone to itself and goes before a class 0 entry but after a class 1 entry. Both
  // parts get half the duration rounded down, so 81 gives 40 and 40, and both keep the flag.
  // Diphthongs, vowels with r and full segments are refused with 0, whereas class 2 returns 1
  // without a change.
  const uint16_t a = Code("a"), n = Code("n"), ai = Code("(ai)"), uir = Code("(uir)"), tS = Code("(tS)");
  return {
      {"PlainVowelOfClass0", {{0, n, a, 800, 1}}, 0, 1, {{1, a, a, 400, 1}, {0, n, a, 400, 1}}},
      {"PlainVowelOfClass1", {{1, a, n, 800, 0}}, 0, 1, {{1, a, n, 400, 0}, {1, a, a, 400, 0}}},
      {"OddDurationHalvesDown", {{0, n, a, 81, 1}}, 0, 1, {{1, a, a, 40, 1}, {0, n, a, 40, 1}}},
      {"LaterEntriesMoveOn", {{1, a, n, 100, 1}, {0, n, a, 800, 1}, {1, n, a, 60, 1}}, 1, 1,
       {{1, a, n, 100, 1}, {1, a, a, 400, 1}, {0, n, a, 400, 1}, {1, n, a, 60, 1}}},
      {"DiphthongIsRefused", {{0, n, ai, 800, 1}}, 0, 0, {{0, n, ai, 800, 1}}},
      {"VowelPlusRIsRefused", {{1, uir, n, 800, 1}}, 0, 0, {{1, uir, n, 800, 1}}},
      {"AnAffricateSplits", {{0, a, tS, 100, 0}}, 0, 1, {{1, tS, tS, 50, 0}, {0, a, tS, 50, 0}}},
      {"AFullSegmentIsRefused",
       {{0, n, a, 10, 1}, {0, n, a, 20, 1}, {0, n, a, 30, 1}, {0, n, a, 40, 1}},
       1,
       0,
       {{0, n, a, 10, 1}, {0, n, a, 20, 1}, {0, n, a, 30, 1}, {0, n, a, 40, 1}}},
      {"OtherClassesSucceedUnchanged", {{2, n, a, 800, 1}}, 0, 1, {{2, n, a, 800, 1}}},
      {"NoSuchEntry", {{0, n, a, 800, 1}}, 1, 0, {{0, n, a, 800, 1}}},
  };
}

class SplitCases : public FeatureViews, public ::testing::WithParamInterface<SplitCase> {};

TEST_P(SplitCases, Split) {
  const SplitCase& c = GetParam();
  // Segment 2 is the vowel a in each case, so a refused diphthong or a split affricate shows that
  // the decision follows the entry's phones, not the segment's.
  for (const MicrosegmentEntry& e : c.before) model_.AddEntry(2, e.unitClass, e.right, e.left, e.duration, e.unitFlag);
  EXPECT_EQ(model_.SplitEntry(2, c.entry), c.result);
  const SegmentRecord& s = model_.Segment(2);
  // Compares the entries in use, not the whole array, whose remaining slots do not matter.
  EXPECT_EQ(std::vector<MicrosegmentEntry>(s.entries, s.entries + s.entryCount), c.after);
}

INSTANTIATE_TEST_SUITE_P(Cases, SplitCases, ::testing::ValuesIn(AllSplitCases()),
                         CaseName());

// ---- Rescaling the entry durations ---------------------------------------------

struct RescaleCase {
  const char* name;
  uint16_t duration;
  std::vector<uint16_t> weights;
  std::vector<uint16_t> expected;
};

void PrintTo(const RescaleCase& c, std::ostream* out) { *out << c.name; }

class RescaleCases : public FeatureViews, public ::testing::WithParamInterface<RescaleCase> {};

// Until the rescaling, an entry's duration field holds a weight. Entries and segment duration must
// therefore both be set before RescaleEntryDurations() replaces the weights.
TEST_P(RescaleCases, Rescale) {
  const RescaleCase& c = GetParam();
  for (uint16_t w : c.weights) model_.AddEntry(1, 0, 'a', 'h', w, 0);
  model_.SetDuration(1, c.duration);
  model_.RescaleEntryDurations();
  std::vector<uint16_t> seen;
  for (int k = 0; k < model_.EntryCount(1); ++k) seen.push_back(model_.EntryDuration(1, k));
  EXPECT_EQ(seen, c.expected);
}

// An entry gets segment duration times weight divided by the sum of weights: 1000 * 30 / 100 =
// 300. Division truncates, so thirds of 100 give 33 each and 1 is lost. A sum of 0 must not be
// divided by, and the entries stay 0. Two weights of 40000 add up to 80000, more than 16 bits
// hold, and must still give 500 each. Durations are in tenths of a millisecond.
INSTANTIATE_TEST_SUITE_P(Cases, RescaleCases,
                         ::testing::Values(RescaleCase{"Weights30And70Of100ms", 1000, {30, 70}, {300, 700}},
                                           RescaleCase{"Weights50And50Of120ms", 1200, {50, 50}, {600, 600}},
                                           RescaleCase{"ThirdsTruncate", 100, {1, 1, 1}, {33, 33, 33}},
                                           RescaleCase{"ZeroWeightsStay", 1000, {0, 0}, {0, 0}},
                                           RescaleCase{"WeightsBeyond16BitsTogether", 1000, {40000, 40000},
                                                       {500, 500}}),
                         CaseName());

// ---- Presets of a tone run --------------------------------------------------------

struct PresetCase {
  int32_t unit;
  int found;
  // Four pairs of first and last syllable: of the unit, of the whole call, of its IP and of its
  // AP.
  int32_t tilde[8];
};

void PrintTo(const PresetCase& c, std::ostream* out) { *out << "unit " << c.unit; }

// Syllables: 0 "h a ." (unit 0), 1 "d u" and 2 "m a" (unit 1), 3 "z i ."
// (unit 3), 4 "n o" (unit 4); unit 2 has no phonemes. IPs: unit 0, units
// 1-4; APs: unit 0, units 1-3, unit 4.
class TonePresets : public ::testing::TestWithParam<PresetCase> {};

TEST_P(TonePresets, Registers) {
  Utterance u;
  u.Word("h a").IP().Word("d u /m a").Event().Word("z i").AP().Word("n o");
  FeatureModel model;
  const Stream& units = u.Units();
  model.Build(units.Data(), units.Length(), nullptr);
  model.BuildSyllableTable();
  ASSERT_EQ(model.SyllableCount(), 5);
  // 99 is no syllable number here, so a register that still has it was not written. That is how
  // the last loop checks that 8 to 15 are left alone.
  for (int32_t& r : model.tildeRegisters) r = 99;
  const PresetCase& c = GetParam();
  EXPECT_EQ(model.PrepareToneRun(c.unit, 0x20A0), c.found);
  // The tone code is stored even when the unit has no syllable and the call returns 0.
  EXPECT_EQ(model.toneCode, 0x20A0);
  for (int r = 0; r < 8; ++r) EXPECT_EQ(model.tildeRegisters[r], c.tilde[r]) << "~" << r;
  for (int r = 8; r < 16; ++r) EXPECT_EQ(model.tildeRegisters[r], 99) << "~" << r;
}

// Unit 1 holds syllables 1 and 2, its IP runs from 1 to 4 and its AP from 1 to 3, giving 1,2 0,4
// 1,4 1,3. Unit 2 has no phonemes and unit 9 does not exist; for both, the four pairs fall back to
// the whole call, 0 to 4. PresetCase has no name, so the test name comes from the unit, which must
// differ from case to case.
INSTANTIATE_TEST_SUITE_P(Cases, TonePresets,
                         ::testing::Values(PresetCase{0, 1, {0, 0, 0, 4, 0, 0, 0, 0}},
                                           PresetCase{1, 1, {1, 2, 0, 4, 1, 4, 1, 3}},
                                           PresetCase{3, 1, {3, 3, 0, 4, 1, 4, 1, 3}},
                                           PresetCase{4, 1, {4, 4, 0, 4, 1, 4, 4, 4}},
                                           PresetCase{2, 0, {0, 4, 0, 4, 0, 4, 0, 4}},
                                           PresetCase{9, 0, {0, 4, 0, 4, 0, 4, 0, 4}}),
                         [](const ::testing::TestParamInfo<PresetCase>& param) { return "Unit" + std::to_string(param.param.unit); });

// ---- The dump ---------------------------------------------------------------------

TEST(FeatureModel, DumpShowsSyllablesTargetsSegmentsAndEntries) {
  Utterance u;
  u.Word("h a").Accent();
  FeatureModel model;
  const Stream& units = u.Units();
  model.Build(units.Data(), units.Length(), nullptr);
  // The durations passed here are weights of 1. Rescaling turns segment 2's 1205 into two entries
  // of 602, printed as 60.2ms, and gives segment 1's single entry the full 800.
  model.AddEntry(1, 0, 'a', 'h', 1, 0);
  model.AddEntry(2, 1, 'a', 'h', 1, 1);
  model.AddEntry(2, 1, 'a', 'a', 1, 1);
  model.SetDuration(1, 800);
  model.SetDuration(2, 1205);
  model.RescaleEntryDurations();
  // Must come before the targets are added, since syllable 0 does not exist until the table is
  // built.
  model.BuildSyllableTable();
  // The last two arguments appear in the dump in reverse order: 100, 0 is printed as 0,100 and 5,
  // 10 as 10,5. The value 1 of the second target is printed as min.
  model.AddToneTarget(0, tone_target::Make(1, 20, tone_target::AnchorSonorant, 50, 100, 0));
  model.AddToneTarget(0, tone_target::Make(6, 1, tone_target::AnchorSyllable, 0, 5, 10));
  // The three tone fields become tg1, tg2 and, for the step, up. A field of 0 is left out of the
  // dump, which is why the next entry prints tg1 alone.
  model.SetEntryTones(2, 0, tone_field::Make(1, 20), tone_field::Make(6, 1), tone_field::Make(5, 0));
  model.SetEntryTones(2, 1, tone_field::Make(3, -3), 0, 0);

  // The trace must be running before DumpState() writes to it, and the text is taken before the
  // trace is stopped.
  TraceStartInMemory(TraceLevelUnits);
  model.DumpState();
  const std::string dump = TraceTake();
  TraceStop();

  // Both segments share these attributes because they belong to the same syllable, word and
  // phrases. What differs, the seg: features, is written out in the expected text. Flags appear by
  // name when set, counts with their value.
  const std::string attributes =
      "syl:nSegs(2) syl:iWord syl:fWord syl:iAunit syl:fAunit syl:iSfoot syl:fSfoot word:accL(1) word:accP(1) "
      "word:nSegs(2) word:nSyl(1) word:iIP word:fIP word:iAP word:fAP word:iRP word:fRP sfoot:nSegs(2) "
      "sfoot:nSyl(1) sfoot:iIP sfoot:fIP sfoot:iAP sfoot:fAP aunit:nSegs(2) aunit:nSyl(1) aunit:iIP aunit:fIP "
      "ip:nWords(1) ip:nSyl(1) ip:nAUs(1) ip:nSFs(1) ap:nWords(1) ap:nSyl(1) ap:nSFs(1) rp:nWords(1) rp:nSyl(1) "
      "rp:nSFs(1) ";
  // The brackets show which side of an entry belongs to the segment: the left phone for class 0,
  // as in [h]a, and the right one for class 1, as in h[a]. The numbers after a segment's name are
  // its phone code, unit and code position.
  const std::string expected =
      "\tInternal\n"
      "\t{\n"
      "\t\tsyllable(0)\n"
      "\t\t{\n"
      "\t\t\ttargets\n"
      "\t\t\t{\n"
      "\t\t\t\tH(20),sonorant(50),0,100\n"
      "\t\t\t\tF(min),syllable(0),10,5\n"
      "\t\t\t}\n"
      "\t\t\tsegments\n"
      "\t\t\t{\n"
      "\t\t\t\tsegment h (104,0,0) d=80.0ms attr=seg:iSyl seg:pos(0) " + attributes + "\n"
      "\t\t\t\t{\n"
      "\t\t\t\t\t[h]a d=80.0ms\n"
      "\t\t\t\t}\n"
      "\t\t\t\tsegment a (97,0,1) d=120.5ms attr=seg:fSyl seg:pos(0) " + attributes + "\n"
      "\t\t\t\t{\n"
      "\t\t\t\t\th[a] d=60.2ms up=! tg1=H(20) tg2=F(min)\n"
      "\t\t\t\t\ta[a] d=60.2ms tg1=%(-3)\n"
      "\t\t\t\t}\n"
      "\t\t\t}\n"
      "\t\t}\n"
      "\t}\n";
  EXPECT_EQ(dump, expected);
}

}  // namespace
}  // namespace snv
