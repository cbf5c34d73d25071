/*
 * Tests the duration model in two parts. The first packs phone records and a decision tree, builds
 * features from an utterance's units, runs the model and reads the duration of one segment. The
 * second composes chunks from byte vectors, loads them, and checks the result, the status and the
 * model's contents, including what Store writes back. The helpers at the top encode nodes bit by
 * bit, so that the tables can be written as questions and leaves.
 */
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/fonts/ChunkNode.h"
#include "engine/framework/ByteOrder.h"
#include "engine/framework/Status.h"
#include "engine/prosody/DurationModel.h"
#include "engine/prosody/FeatureModel.h"
#include "tests/prosody/CaseName.h"
#include "tests/prosody/Models.h"
#include "tests/prosody/Utterance.h"

namespace snv {
namespace {

using prosodytest::CaseName;
using prosodytest::Code;
using prosodytest::Make;
using prosodytest::Owned;
using prosodytest::Utterance;
namespace node = duration_node;

constexpr uint16_t None = node::NoChild;

// Kind 7 in the top three bits of the test word marks a leaf, and the constant sits below it.
// Negative values are stored with 4096 added: -1 becomes 4095 and -512 becomes 3584. That leaves
// -2048 to 2047 as the range that reads back unchanged.
DurationNode Leaf(int value) {
  const int raw = value < 0 ? value + 4096 : value;
  return DurationNode{0, static_cast<uint16_t>(7 << 13 | raw), None, None};
}
// Stores the 13 bits as given, for cases about how patterns are read: 2048 counts as -2048, and
// 4096, which has only bit 12 set, counts as 0.
DurationNode RawLeaf(int raw13) { return DurationNode{0, static_cast<uint16_t>(7 << 13 | raw13), None, None}; }

// A question: (source, phone offset, byte, shift, width), test kind and constant.
DurationNode Ask(bool segment, int offset, FeatureField f, int kind, int constant, uint16_t yes, uint16_t no) {
  // Bit 14 chooses the segment over the phone table, bits 11 to 13 hold the offset, bits 6 to 10
  // the byte, bits 3 to 5 the shift and bits 0 to 2 the width less one. The offset is three-bit
  // two's complement, so -1 is stored as 7 and the range is -4 to 3. Storing the width less one
  // lets a width of 8 fit as 7.
  const int flags = (segment ? 0x4000 : 0) | (offset & 7) << 11 | f.byte << 6 | f.shift << 3 | (f.width - 1);
  return DurationNode{static_cast<uint16_t>(flags), static_cast<uint16_t>(kind << 13 | constant), yes, no};
}

// A single bit of the phone record, at byte 2, shift 2. It falls within the flags, the record's
// first field, and the cases below set it with VowelFlag.
constexpr FeatureField Vowel{2, 2, 1};

struct PhoneValues {
  int code;
  DurationPhone values;
};

struct DurationCase {
  const char* name;
  std::function<void(Utterance&)> input;
  std::vector<PhoneValues> phones;
  std::vector<DurationNode> tree;
  // Counted with the leading sentinel as segment 0, so in "h a" the h is 1 and the a is 2.
  int segment;
  uint16_t expected;  // 0.1 ms
};

void PrintTo(const DurationCase& c, std::ostream* out) { *out << c.name; }

// The factors are 16.16 fixed point: 0x10000 is one, 0x18000 one and a half. The defaults
// therefore leave a duration unscaled, whatever the length mark.
DurationPhone Base(uint32_t base, uint32_t spread = 0, uint32_t factor1 = 0x10000, uint32_t factor2 = 0x10000,
                   uint32_t flags = 0) {
  return DurationPhone{flags, base, spread, factor1, factor2};
}

// The expected numbers follow from (base + spread * leaf / 256) / 16, times a factor for marked
// vowels. Base 1600 with spread 320 gives 1920 / 16 = 120 for leaf 256, and 960 / 16 = 60 for leaf
// -512. Truncation matters for base 16, spread 255 and leaf -1: -255 / 256 becomes 0 and the
// result is 1, where rounding down would give 15 / 16 = 0. Results below zero become 0, and 70000
// is held at 65535, the most that 16 bits can carry.
std::vector<DurationCase> AllDurationCases() {
  // The lambda keeps only the pointer, which is enough because the callers pass string literals.
  auto word = [](const char* phones) { return [phones](Utterance& u) { u.Word(phones); }; };
  // The code of b directly follows that of a, so b's record lies right behind a's in the phone
  // table. One case depends on this.
  const int a = Code("a"), b = Code("b"), h = Code("h"), n = Code("n");
  // Offsets past either end stop at the sentinel, whose phone reads as 127: from segment 2, offset
  // 3 lands on segment 3. A phone record is 20 bytes long, so byte 20 for a is the first flag byte
  // of b, while for code 0xFF, the last record, it reads as zero and does not wrap round to record
  // 0. A missing child and a cycle both end the walk with a leaf value of 0, which leaves the
  // plain base, 100.
  return {
      {"LeafZeroGivesTheBase", word("h a"), {{a, Base(1600, 320)}}, {Leaf(0)}, 2, 100},
      {"Leaf256AddsTheSpread", word("h a"), {{a, Base(1600, 320)}}, {Leaf(256)}, 2, 120},
      {"NegativeLeafSubtracts", word("h a"), {{a, Base(1600, 320)}}, {Leaf(-512)}, 2, 60},
      {"Constant2048ReadAsALeafIsMinus2048", word("h a"), {{a, Base(4800, 16)}}, {RawLeaf(2048)}, 2, 292},
      {"Constant4096ReadAsALeafIsZero", word("h a"), {{a, Base(4800, 16)}}, {RawLeaf(4096)}, 2, 300},
      {"DivisionsTruncateTowardZero", word("h a"), {{a, Base(16, 255)}}, {Leaf(-1)}, 2, 1},
      {"LongVowelWithFactorOneAndAHalf", word("h a^1"), {{a, Base(1600, 0, 0x18000)}}, {Leaf(0)}, 2, 150},
      {"ShortVowelOfTheSameModel", word("h a"), {{a, Base(1600, 0, 0x18000)}}, {Leaf(0)}, 2, 100},
      {"LengthMarkTwoTakesFactorTwo", word("h a^2"), {{a, Base(1600, 0, 0x18000, 0x20000)}}, {Leaf(0)}, 2, 200},
      {"NegativeDurationsBecomeZero", word("h a"), {{a, Base(0, 256)}}, {Leaf(-256)}, 2, 0},
      {"LongDurationsStopAtTheLongest", word("h a"), {{a, Base(16 * 70000)}}, {Leaf(0)}, 2, 0xFFFF},
      {"StressedPhoneTakesYes", word("*h a"), {{a, Base(1600, 320)}},
       {Ask(true, 0, feature::SylStress, node::KindEqual, 1, 1, 2), Leaf(256), Leaf(0)}, 2, 120},
      {"UnstressedPhoneTakesNo", word("h a"), {{a, Base(1600, 320)}},
       {Ask(true, 0, feature::SylStress, node::KindEqual, 1, 1, 2), Leaf(256), Leaf(0)}, 2, 100},
      {"OffsetLooksAtTheNextPhone", word("h a n"), {{a, Base(1600, 320)}},
       {Ask(true, 1, feature::Phone, node::KindEqual, n, 1, 2), Leaf(256), Leaf(0)}, 2, 120},
      {"OffsetsStopAtTheTrailingSentinel", word("h a"), {{a, Base(1600, 320)}},
       {Ask(true, 3, feature::Phone, node::KindEqual, 127, 1, 2), Leaf(256), Leaf(0)}, 2, 120},
      {"OffsetsStopAtTheLeadingSentinel", word("a h"), {{a, Base(1600, 320)}},
       {Ask(true, -4, feature::Phone, node::KindEqual, 127, 1, 2), Leaf(256), Leaf(0)}, 1, 120},
      {"PhoneTableQuestion", word("h a"), {{a, Base(1600, 320, 0x10000, 0x10000, CMSegDuration::VowelFlag)}},
       {Ask(false, 0, Vowel, node::KindEqual, 1, 1, 2), Leaf(256), Leaf(0)}, 2, 120},
      {"PhoneTableQuestionOfAnotherPhone", word("h a"),
       {{a, Base(1600, 320)}, {h, Base(0, 0, 0x10000, 0x10000, CMSegDuration::VowelFlag)}},
       {Ask(false, -1, Vowel, node::KindEqual, 1, 1, 2), Leaf(256), Leaf(0)}, 2, 120},
      {"PhoneTableBytesReachIntoTheNextRecord", word("h a"),
       {{a, Base(1600, 320)}, {b, Base(0, 0, 0x10000, 0x10000, 5)}},
       {Ask(false, 0, FeatureField{20, 0, 8}, node::KindEqual, 5, 1, 2), Leaf(256), Leaf(0)}, 2, 120},
      {"PhoneTableBeyondItsEndReadsZero", [](Utterance& u) { u.Codes({0xFF}); },
       {{0xFF, Base(1600, 320)}, {0, Base(0, 0, 0x10000, 0x10000, 0xFFFFFFFF)}},
       {Ask(false, 0, FeatureField{20, 0, 8}, node::KindNotEqual, 0, 1, 2), Leaf(256), Leaf(0)}, 1, 100},
      {"SegmentBytesOfTheUnitIndex", [](Utterance& u) { u.Event().Word("h a"); }, {{a, Base(1600, 320)}},
       {Ask(true, 0, FeatureField{24, 0, 8}, node::KindEqual, 1, 1, 2), Leaf(256), Leaf(0)}, 2, 120},
      {"MissingChildEndsWithZero", word("h a"), {{a, Base(1600, 320)}},
       {Ask(true, 0, feature::Phone, node::KindEqual, a, None, 1), Leaf(256)}, 2, 100},
      {"KindNeverTakesNo", word("h a"), {{a, Base(1600, 320)}},
       {Ask(true, 0, feature::Phone, node::KindNever, a, 1, 2), Leaf(256), Leaf(-256)}, 2, 80},
      {"ACycleEndsTheWalkWithZero", word("h a"), {{a, Base(1600, 320)}},
       {Ask(true, 0, feature::Phone, node::KindEqual, a, 1, 1), Ask(true, 0, feature::Phone, node::KindEqual, a, 0, 0)},
       2, 100},
  };
}

class DurationCases : public ::testing::TestWithParam<DurationCase> {};

TEST_P(DurationCases, Run) {
  const DurationCase& c = GetParam();
  Utterance u;
  c.input(u);
  Owned<CMSegDuration> model = Make<CMSegDuration>();
  for (const PhoneValues& p : c.phones) model->SetPhone(static_cast<uint8_t>(p.code), p.values);
  ASSERT_EQ(model->SetTree(c.tree), 1);
  FeatureModel features;
  const Stream& units = u.Units();
  features.Build(units.Data(), units.Length(), model.get());
  // This comes after Build and before Run, because the cases that step past either end expect to
  // find phone 127 there.
  features.MarkSentinels();
  EXPECT_EQ(model->Run(features), 1);
  EXPECT_EQ(features.Segment(c.segment).duration, c.expected);
  // Run must leave both sentinels without a duration, whatever the tree says, since they stand for
  // no phone.
  EXPECT_EQ(features.Segment(0).duration, 0) << "the leading sentinel";
  EXPECT_EQ(features.Segment(features.SegmentCount() - 1).duration, 0) << "the trailing sentinel";
}

// The case names become part of the test names, so they have to be unique and consist of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, DurationCases, ::testing::ValuesIn(AllDurationCases()), CaseName());

struct ComparisonCase {
  const char* name;
  int kind;
  int constant;  // compared with the phone "a" (97)
  bool yes;
};

void PrintTo(const ComparisonCase& c, std::ostream* out) { *out << c.name; }

class Comparisons : public ::testing::TestWithParam<ComparisonCase> {};

TEST_P(Comparisons, TakeTheirChild) {
  const ComparisonCase& c = GetParam();
  Utterance u;
  u.Word("a");
  Owned<CMSegDuration> model = Make<CMSegDuration>();
  model->SetPhone(Code("a"), Base(1600, 320));
  // The yes leaf adds the whole spread and the no leaf adds nothing, so 120 or 100 tells which
  // child was taken.
  ASSERT_EQ(model->SetTree({Ask(true, 0, feature::Phone, c.kind, c.constant, 1, 2), Leaf(256), Leaf(0)}), 1);
  FeatureModel features;
  const Stream& units = u.Units();
  features.Build(units.Data(), units.Length(), model.get());
  model->Run(features);
  EXPECT_EQ(features.Segment(1).duration, c.yes ? 120 : 100);
}

// The last word of a name says how the phone, 97, relates to the constant: EqualOnLess compares 97
// with 98. Kinds 3 and 4 both mean less or equal. 8191 is the largest constant that 13 bits can
// hold.
INSTANTIATE_TEST_SUITE_P(Cases, Comparisons,
                         ::testing::Values(ComparisonCase{"EqualOnEqual", 1, 97, true},
                                           ComparisonCase{"EqualOnLess", 1, 98, false},
                                           ComparisonCase{"NotEqualOnLess", 2, 98, true},
                                           ComparisonCase{"NotEqualOnEqual", 2, 97, false},
                                           ComparisonCase{"LessOrEqualOnEqual", 3, 97, true},
                                           ComparisonCase{"LessOrEqualOnGreater", 3, 96, false},
                                           ComparisonCase{"KindFourIsLessOrEqualToo", 4, 97, true},
                                           ComparisonCase{"KindFourOnGreater", 4, 96, false},
                                           ComparisonCase{"GreaterOnGreater", 5, 96, true},
                                           ComparisonCase{"GreaterOnEqual", 5, 97, false},
                                           ComparisonCase{"GreaterOrEqualOnEqual", 6, 97, true},
                                           ComparisonCase{"GreaterOrEqualOnLess", 6, 98, false},
                                           ComparisonCase{"ConstantsAbove255", 6, 8191, false}),
                         CaseName());

TEST(DurationModel, WithoutATreeDurationsStayZero) {
  Utterance u;
  u.Word("h a");
  Owned<CMSegDuration> model = Make<CMSegDuration>();
  model->SetPhone(Code("a"), Base(1600));
  FeatureModel features;
  const Stream& units = u.Units();
  features.Build(units.Data(), units.Length(), model.get());
  EXPECT_FALSE(model->HasTree());
  // Having no tree is not an error for Run: it reports success and leaves the durations at zero.
  EXPECT_EQ(model->Run(features), 1);
  EXPECT_EQ(features.Segment(2).duration, 0);
}

// ---- Loading and storing -------------------------------------------------------

std::vector<uint8_t> Segs(size_t size = 3072) {
  std::vector<uint8_t> bytes(size);
  // Each word holds its own byte offset, so a value found in the model tells where in the payload
  // it was read. The default 3072 bytes are 256 phones of three words.
  for (size_t i = 0; i + 4 <= bytes.size(); i += 4) StoreU32(&bytes[i], static_cast<uint32_t>(i));
  return bytes;
}
std::vector<uint8_t> Modi(size_t size = 2048) {
  std::vector<uint8_t> bytes(size);
  // The offset is added to 0x10000 here, which keeps these words apart from those of Segs. The
  // default 2048 bytes are 256 phones of two factors.
  for (size_t i = 0; i + 4 <= bytes.size(); i += 4) StoreU32(&bytes[i], static_cast<uint32_t>(0x10000 + i));
  return bytes;
}
// Writes a 16-bit node count followed by 8 bytes for each node. A count given by the caller
// replaces the true one, so that a test can make the two disagree.
std::vector<uint8_t> Tree(std::vector<DurationNode> nodes, int count = -1) {
  std::vector<uint8_t> bytes(2 + nodes.size() * 8);
  StoreU16(&bytes[0], static_cast<uint16_t>(count < 0 ? nodes.size() : count));
  for (size_t i = 0; i < nodes.size(); ++i) {
    StoreU16(&bytes[2 + i * 8], nodes[i].flags);
    StoreU16(&bytes[4 + i * 8], nodes[i].test);
    StoreU16(&bytes[6 + i * 8], nodes[i].yes);
    StoreU16(&bytes[8 + i * 8], nodes[i].no);
  }
  return bytes;
}

std::vector<uint8_t> LeafBytes(const ChunkNode& leaf) {
  const Stream& data = leaf.Data();
  // A leaf without data may hold a null pointer, so it is turned into an empty vector before any
  // pointer arithmetic.
  return data.Data() != nullptr ? std::vector<uint8_t>(data.Data(), data.Data() + data.Length()) : std::vector<uint8_t>();
}

struct ChildLeaf {
  const char* id;
  std::vector<uint8_t> bytes;
};

struct LoadCase {
  const char* name;
  std::vector<ChildLeaf> leaves;
  int result;
};

void PrintTo(const LoadCase& c, std::ostream* out) { *out << c.name; }

std::unique_ptr<ChunkNode> Chunk(const std::vector<ChildLeaf>& leaves) {
  auto chunk = std::make_unique<ChunkNode>(MakeChunkId("DURA"), true);
  for (const ChildLeaf& leaf : leaves) {
    // The first four characters of the id are read as one number, so an id must have at least
    // four.
    ChunkNode* child = chunk->AddChild(LoadU32(reinterpret_cast<const uint8_t*>(leaf.id)));
    child->SetData(leaf.bytes.data(), static_cast<uint32_t>(leaf.bytes.size()));
  }
  return chunk;
}

std::vector<LoadCase> AllLoadCases() {
  // Its missing no child is legal: None is exempt from the check that children lie within the
  // tree.
  const DurationNode ask = Ask(true, 0, feature::Phone, 1, 1, 1, None);
  // SEGS and TREE are required, MODI is optional, and neither order nor unknown children matter.
  // Longer payloads pass, but one byte too few fails, as 3071 and 2047 show. In
  // ChildBeyondTheNodes there are two nodes, so index 2 is the first invalid one. The children 5
  // and 9 of a leaf are accepted because a leaf ends the walk and they are never followed.
  return {
      {"Complete", {{"SEGS", Segs()}, {"MODI", Modi()}, {"TREE", Tree({ask, Leaf(3)})}}, 1},
      {"WithoutMODI", {{"SEGS", Segs()}, {"TREE", Tree({Leaf(3)})}}, 1},
      {"InAnyOrderWithOtherChildren",
       {{"UUID", std::vector<uint8_t>(16, 1)}, {"TREE", Tree({Leaf(3)})}, {"MODI", Modi()}, {"SEGS", Segs()}}, 1},
      {"LongerPayloads", {{"SEGS", Segs(4000)}, {"MODI", Modi(3000)}, {"TREE", Tree({Leaf(3), Leaf(4)}, 1)}}, 1},
      {"WithoutSEGS", {{"MODI", Modi()}, {"TREE", Tree({Leaf(3)})}}, 0},
      {"WithoutTREE", {{"SEGS", Segs()}, {"MODI", Modi()}}, 0},
      {"ShortSEGS", {{"SEGS", Segs(3071)}, {"TREE", Tree({Leaf(3)})}}, 0},
      {"ShortMODI", {{"SEGS", Segs()}, {"MODI", Modi(2047)}, {"TREE", Tree({Leaf(3)})}}, 0},
      {"NoNodes", {{"SEGS", Segs()}, {"TREE", Tree({}, 0)}}, 0},
      {"FewerNodesThanCounted", {{"SEGS", Segs()}, {"TREE", Tree({Leaf(3)}, 2)}}, 0},
      {"OneByteOfTree", {{"SEGS", Segs()}, {"TREE", {1}}}, 0},
      {"ChildBeyondTheNodes", {{"SEGS", Segs()}, {"TREE", Tree({Ask(true, 0, feature::Phone, 1, 1, 1, 2), Leaf(3)})}},
       0},
      {"ChildOfALeafIsNotFollowed", {{"SEGS", Segs()}, {"TREE", Tree({DurationNode{0, 7 << 13, 5, 9}})}}, 1},
  };
}

class LoadCases : public ::testing::TestWithParam<LoadCase> {};

TEST_P(LoadCases, Load) {
  const LoadCase& c = GetParam();
  Owned<CMSegDuration> model = Make<CMSegDuration>();
  std::unique_ptr<ChunkNode> chunk = Chunk(c.leaves);
  // The marker shows whether Load sets the status itself, on success as well as on failure.
  lastStatus = 12345;
  EXPECT_EQ(model->Load(*chunk), c.result);
  EXPECT_EQ(lastStatus, c.result == 1 ? StatusOk : StatusBadData);
  EXPECT_EQ(model->HasTree(), c.result == 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, LoadCases, ::testing::ValuesIn(AllLoadCases()), CaseName());

TEST(DurationModel, LoadReadsThePhoneTableInPhoneOrder) {
  Owned<CMSegDuration> model = Make<CMSegDuration>();
  std::unique_ptr<ChunkNode> chunk = Chunk({{"SEGS", Segs()}, {"MODI", Modi()}, {"TREE", Tree({Leaf(3)})}});
  ASSERT_EQ(model->Load(*chunk), 1);
  // Phone 2 starts at 2 * 12 = 24 in SEGS, which gives 24, 28 and 32, and at 2 * 8 = 16 in MODI,
  // which gives the factors with 16 and 20 added.
  EXPECT_EQ(model->Phone(2), (DurationPhone{24, 28, 32, 0x10000 + 16, 0x10000 + 20}));
  std::unique_ptr<ChunkNode> withoutFactors = Chunk({{"SEGS", Segs()}, {"TREE", Tree({Leaf(3)})}});
  ASSERT_EQ(model->Load(*withoutFactors), 1);
  // A chunk without MODI sets both factors back to one; those of the earlier load must not remain.
  EXPECT_EQ(model->Phone(2), (DurationPhone{24, 28, 32, 0x10000, 0x10000}));
}

TEST(DurationModel, AFailedLoadLeavesTheModelAsItWas) {
  Owned<CMSegDuration> model = Make<CMSegDuration>();
  std::unique_ptr<ChunkNode> good = Chunk({{"SEGS", Segs()}, {"TREE", Tree({Leaf(3)})}});
  ASSERT_EQ(model->Load(*good), 1);
  // SEGS is long enough here and only TREE is refused, so a Load that stored each part as it read
  // it would leave the new phone table beside the old tree.
  std::unique_ptr<ChunkNode> bad = Chunk({{"SEGS", std::vector<uint8_t>(3072, 0xEE)}, {"TREE", Tree({}, 0)}});
  EXPECT_EQ(model->Load(*bad), 0);
  EXPECT_EQ(model->Phone(2).base, 28u);
  EXPECT_EQ(model->Tree(), (std::vector<DurationNode>{Leaf(3)}));
}

TEST(DurationModel, StoreWritesWhatLoadReads) {
  Owned<CMSegDuration> model = Make<CMSegDuration>();
  // The children are listed in the order Store writes them and have no surplus bytes, so they can
  // be compared by index and byte for byte. The negative offset and negative leaf check that sign
  // bits survive.
  std::unique_ptr<ChunkNode> chunk = Chunk(
      {{"SEGS", Segs()}, {"MODI", Modi()}, {"TREE", Tree({Ask(false, -2, Vowel, 6, 3, 1, None), Leaf(-7)})}});
  ASSERT_EQ(model->Load(*chunk), 1);
  ChunkNode stored(MakeChunkId("DURA"), true);
  ASSERT_EQ(model->Store(stored), 1);
  ASSERT_EQ(stored.ChildCount(), 3u);
  const char* ids[] = {"SEGS", "MODI", "TREE"};
  for (size_t i = 0; i < 3; ++i) {
    const ChunkNode* written = stored.Child(i);
    const ChunkNode* read = chunk->Child(i);
    ASSERT_TRUE(written != nullptr && read != nullptr);
    EXPECT_EQ(ChunkIdText(written->Id()), ids[i]);
    EXPECT_EQ(LeafBytes(*written), LeafBytes(*read)) << ids[i];
  }
}

TEST(DurationModel, AModelWithoutATreeIsNotStored) {
  Owned<CMSegDuration> model = Make<CMSegDuration>();
  ChunkNode chunk(MakeChunkId("DURA"), true);
  EXPECT_EQ(model->Store(chunk), 0);
  EXPECT_EQ(lastStatus, StatusBadData);
  // SetTree applies the same rules as Load: a tree needs at least one node.
  EXPECT_EQ(model->SetTree({}), 0);
  // With a single node, child 1 lies past the end. The child pointing back at node 0 is not the
  // reason, since the cycle case above is accepted.
  EXPECT_EQ(model->SetTree({Ask(true, 0, feature::Phone, 1, 1, 0, 1)}), 0);
}

}  // namespace
}  // namespace snv
