/*
 * Checks which selection entries a segment pool adds when it walks the phone pairs of a unit view
 * and applies its rule words. Each case gives phones and rules; BuildPool turns them into an
 * in-memory MSEG chunk and loads it, Run fills a FakeUnitView, and the recorded entries are
 * compared as a whole, so a missing, extra or misplaced entry fails. A separate test covers the
 * return value and the status left by a failed lookup.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <string>
#include <vector>

#include "engine/framework/Status.h"
#include "engine/prosody/MSegPool.h"
#include "tests/prosody/FakeUnitView.h"
#include "tests/prosody/PoolChunks.h"

namespace snv {
namespace {

using namespace pooltest;

const uint8_t A = Ph("a");
const uint8_t T = Ph("t");
const uint8_t N = Ph("n");
const uint8_t S = Ph("s");

// Word() with both phones given as context positions.
constexpr uint32_t AtPositions(int unitClass, uint8_t left, uint8_t right, int target, int weightSteps) {
  return Word(unitClass, left, right, target, weightSteps, true, true);
}

// A rule unit for one phone pair (left, right) of the class-2 index.
struct PairRules {
  uint8_t left;
  uint8_t right;
  std::vector<uint32_t> words;
};

struct Case {
  std::string name;
  std::vector<uint8_t> phones;
  std::vector<PairRules> pairRules;             // RUL0 and its rule units; none: no RUL0
  std::optional<std::vector<uint32_t>> defaults;  // RUL1
  // The fields are segment, unit class, right phone, left phone, percentage and unit flag: {0, 0,
  // T, A, 50, 1} is class 0 of a-t on segment 0 at 50 %.
  std::vector<Entry> expected;
};

// Units 0-5 have waveforms: class 0 of a-t (0), t-n (2), a-n (4, unvoiced),
// n-s (5); class 1 of a-t (1), t-n (3). The rule units follow from 6 on.
ModelPtr<CMSegPool> BuildPool(const Case& c) {
  ChunkNode mseg(MakeChunkId("MSEG"), true);
  AddFullHeader(mseg);
  const uint16_t ruleUnits = static_cast<uint16_t>(c.pairRules.size());
  Leaf(mseg, "TAB0", Tab0(6 + ruleUnits, {{{A, T, 0}, {T, N, 2}, {A, N, 4}, {N, S, 5}}}, {{{A, T, 1}, {T, N, 3}}}));
  if (!c.pairRules.empty()) {
    PairTable rules;
    // Rule unit k gets number 6 + k, which holds only while the MSG0 containers below are appended
    // waveform units first and then in the order of pairRules.
    for (uint16_t k = 0; k < ruleUnits; ++k) rules.pairs.push_back({c.pairRules[k].left, c.pairRules[k].right, uint16_t(6 + k)});
    Leaf(mseg, "RUL0", Rul0(rules));
  }
  if (c.defaults) {
    ChunkNode& rul1 = FontWriter::AddContainer(mseg, MakeChunkId("RUL1"));
    Bytes base;
    // A rule unit's BASE holds 3, the number of words and then the words; the pair rules below use
    // the same layout.
    base.U16(3).U16(static_cast<uint16_t>(c.defaults->size()));
    for (uint32_t w : *c.defaults) base.U32(w);
    Leaf(rul1, "BASE", base);
  }
  for (uint16_t kind : {0, 0, 0, 0, 1, 0}) Leaf(FontWriter::AddContainer(mseg, MakeChunkId("MSG0")), "BASE", WaveBase(kind));
  for (const PairRules& rules : c.pairRules) {
    Bytes base;
    base.U16(3).U16(static_cast<uint16_t>(rules.words.size()));
    for (uint32_t w : rules.words) base.U32(w);
    Leaf(FontWriter::AddContainer(mseg, MakeChunkId("MSG0")), "BASE", base);
  }
  ModelPtr<CMSegPool> pool(new CMSegPool());
  // EXPECT is used because an ASSERT macro returns without a value, which does not compile in a
  // function that returns the pool.
  EXPECT_EQ(pool->Load(mseg), 1) << c.name;
  return pool;
}

std::vector<Case> Cases() {
  // One weight step is 5 %, so 10 steps give 50. For a pair that starts at segment i and is not
  // widened, target position p lands on segment i + p - 1; with two phones, positions 0 and 3
  // therefore fall outside.
  const uint32_t plain = AtPositions(0, 1, 2, 1, 10);  // class 0 of (left, right) on the left phone, 50 %
  // A widening word drops the words after it: the plain that follows WidenRight would otherwise
  // add an entry for a-t. The case with phone 0 names a and t outright, so that unit 0 would be
  // found if the pair were not skipped.
  return {
      {"no RUL0 and an empty default rule unit make no entry", {A, T, N}, {}, std::nullopt, {}},
      {"without RUL0 the default rule unit serves every pair",
       {A, T, N},
       {},
       std::vector<uint32_t>{plain},
       {{0, 0, T, A, 50, 1}, {1, 0, N, T, 50, 1}}},
      {"the rule word with context positions 1 and 2 and weight field 10",
       {A, T},
       {{A, T, {plain}}},
       std::nullopt,
       {{0, 0, T, A, 50, 1}}},
      {"fixed phones and target position 2 put the class-1 unit on the right phone",
       {A, T},
       {{A, T, {Word(1, A, T, 2, 4)}}},
       std::nullopt,
       {{1, 1, T, A, 20, 1}}},
      {"widening right uses the rules of (i, i + 2), where position 2 is phone i + 2",
       {A, T, N},
       {{A, T, {WidenRight, plain}}, {A, N, {AtPositions(0, 1, 2, 2, 10)}}},
       std::nullopt,
       {{2, 0, N, A, 50, 0}}},
      {"widening left uses the rules of (i - 1, i + 1)",
       {A, T, N},
       {{T, N, {WidenLeft}}, {A, N, {plain}}},
       std::nullopt,
       {{0, 0, N, A, 50, 0}}},
      {"widening right past the last segment stops the pair", {A, T}, {{A, T, {WidenRight, plain}}}, std::nullopt, {}},
      {"widening left before the first segment stops the pair", {A, T}, {{A, T, {WidenLeft, plain}}}, std::nullopt, {}},
      {"a pair with phone 0 is passed over", {A, 0, T}, {}, std::vector<uint32_t>{Word(0, A, T, 1, 1)}, {}},
      {"target positions outside the segments are passed over",
       {A, T},
       {{A, T, {Word(0, A, T, 0, 1), Word(0, A, T, 3, 1), Word(0, A, T, 1, 1)}}},
       std::nullopt,
       {{0, 0, T, A, 5, 1}}},
      {"a context position outside the segments passes the word over",
       {A, T},
       {{A, T, {AtPositions(0, 0, 2, 1, 1), AtPositions(0, 1, 3, 1, 1)}}},
       std::nullopt,
       {}},
      {"a control word with another low byte is an ordinary word",
       {A, T},
       {{A, T, {0x80000000u | Word(0, A, T, 1, 2)}}},
       std::nullopt,
       {{0, 0, T, A, 10, 1}}},
      {"a word whose unit does not exist adds nothing", {S, A}, {}, std::vector<uint32_t>{plain}, {}},
      {"entries follow the rule order, pair after pair",
       {A, T, N},
       {},
       std::vector<uint32_t>{plain, AtPositions(1, 1, 2, 2, 10)},
       {{0, 0, T, A, 50, 1}, {1, 1, T, A, 50, 1}, {1, 0, N, T, 50, 1}, {2, 1, N, T, 50, 1}}},
      {"the unvoiced unit's entry carries unit flag 0", {A, N}, {}, std::vector<uint32_t>{plain}, {{0, 0, N, A, 50, 0}}},
  };
}

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class SelectionRunTest : public ::testing::TestWithParam<Case> {};

TEST_P(SelectionRunTest, AddsTheEntriesOfTheRuleWords) {
  const Case& c = GetParam();
  ModelPtr<CMSegPool> pool = BuildPool(c);
  FakeUnitView view(c.phones);
  pool->Run(view);
  EXPECT_EQ(view.entries, c.expected);
}

// GoogleTest allows only letters, digits and underscores in parameter names, and they must still
// differ after the replacement. The cast matters because isalnum is undefined for a negative char.
std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
  std::string name;
  for (char ch : info.param.name) name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(RuleWords, SelectionRunTest, ::testing::ValuesIn(Cases()), CaseName);

TEST(SelectionRunResultTest, IsTheStatusOfTheLastLookup) {
  ChunkNode mseg(MakeChunkId("MSEG"), true);
  AddFullHeader(mseg);
  Leaf(mseg, "TAB0", Tab0(1, {{{A, T, 0}}}, {}));
  // Unit 40 lies beyond the single unit of this pool. Loading still succeeds; the lookup fails
  // only when Run reaches the pair.
  Leaf(mseg, "RUL0", Rul0({{{A, T, 40}}}));
  Leaf(FontWriter::AddContainer(mseg, MakeChunkId("MSG0")), "BASE", WaveBase(0));
  ModelPtr<CMSegPool> pool(new CMSegPool());
  ASSERT_EQ(pool->Load(mseg), 1);
  FakeUnitView view({A, T});
  EXPECT_EQ(pool->Run(view), 0);
  EXPECT_EQ(lastStatus, StatusNoSuchUnit);

  FakeUnitView single({A});
  EXPECT_EQ(pool->Run(single), 1) << "one segment has no pair";
  EXPECT_TRUE(single.entries.empty());
}

}  // namespace
}  // namespace snv
