/*
 * Runs the same chunk tests over three modules that hold rule sets, so that a difference in how
 * they accept or refuse a chunk shows up. A table describes each module by its chunk id, a factory
 * and an accessor for its components, and a second table describes the chunks. The first suite
 * combines both tables and checks the return value, the component count and the global status; the
 * second loads several chunks into one module, where the order of loading matters.
 */
#include "engine/text/RuleSetChunk.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "engine/fonts/ChunkNode.h"
#include "engine/fonts/FontWriter.h"
#include "engine/framework/Status.h"
#include "engine/text/PhonFXBase.h"
#include "engine/text/PreParserBase.h"
#include "engine/text/TextFXBase.h"

// The three rule-set modules take and refuse their chunks by one rule.

namespace snv {
namespace {

struct RuleSetModule {
  const char* name;
  ChunkId id;
  std::function<std::unique_ptr<Base>()> make;
  // The accessor is not reached through Base, so each entry casts down to its own class. It must
  // only be given a module made by the same entry.
  std::function<const ComponentList&(Base&)> components;
};

std::vector<RuleSetModule> Modules() {
  return {
      {"TXFX", TextFXBase::ChunkIdTXFX, [] { return std::make_unique<TextFXBase>(nullptr); },
       [](Base& m) -> const ComponentList& { return static_cast<TextFXBase&>(m).Components(); }},
      {"PREP", PreParserBase::ChunkIdPREP, [] { return std::make_unique<PreParserBase>(nullptr); },
       [](Base& m) -> const ComponentList& { return static_cast<PreParserBase&>(m).Components(); }},
      {"PHFX", PhonFXBase::ChunkIdPHFX, [] { return std::make_unique<PhonFXBase>(nullptr); },
       [](Base& m) -> const ComponentList& { return static_cast<PhonFXBase&>(m).Components(); }},
  };
}

std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// The smallest useful rule text: one header and one rule, each ended by 0xFF.
const std::string Rules = "[Axiome_1]\xFF\x7FR0='a'\xFF";

struct ChunkCase {
  const char* name;
  bool uuid;
  std::string iver;  // empty: no "IVER"
  std::string data;
  // Both the expected return value of LoadChunk and the number of components held afterwards.
  int taken;
};

std::vector<ChunkCase> ChunkCases() {
  return {
      {"Interface1000", true, "1000", Rules, 1},
      {"NoInterfaceVersion", true, "", Rules, 0},
      {"OtherInterfaceVersion", true, "1001", Rules, 0},
      {"ShortInterfaceVersion", true, "100", Rules, 0},
      {"EmptyRuleText", true, "1000", "", 0},
      {"RuleTextEndingAtOnce", true, "1000", std::string(1, '\0') + Rules, 0},
      {"NoUuid", false, "1000", Rules, 0},
  };
}

void PrintTo(const RuleSetModule& m, std::ostream* out) { *out << m.name; }
void PrintTo(const ChunkCase& c, std::ostream* out) { *out << c.name; }

// Three modules times seven chunks give 21 tests, named for instance TXFX_Interface1000.
class RuleSetChunkTest : public ::testing::TestWithParam<std::tuple<RuleSetModule, ChunkCase>> {};

TEST_P(RuleSetChunkTest, TakesOnlyChunksWithRuleTextUnderInterface1000) {
  const auto& [kind, c] = GetParam();
  std::unique_ptr<Base> module = kind.make();
  ChunkNode root(BlankChunkId, true);
  ChunkNode* chunk = nullptr;
  if (c.uuid) {
    chunk = &FontWriter::AddComponent(root, kind.id, MakeTestUuid(1), "Regeln", Bytes(c.data), c.iver);
  } else {
    // Built by hand, with a version and data but no UUID, so that the missing UUID is the only
    // ground for refusal.
    chunk = &FontWriter::AddContainer(root, kind.id);
    FontWriter::AddRawText(*chunk, ChunkIdIVER, c.iver);
    FontWriter::AddBytes(*chunk, ChunkIdDATA, Bytes(c.data));
  }
  // The status is global; without this reset a value left by an earlier case could satisfy the
  // check below.
  lastStatus = StatusOk;
  EXPECT_EQ(module->LoadChunk(chunk), c.taken);
  EXPECT_EQ(kind.components(*module).Count(), static_cast<size_t>(c.taken));
  if (c.taken == 0) {
    EXPECT_EQ(lastStatus, StatusBadData);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Chunks, RuleSetChunkTest, ::testing::Combine(::testing::ValuesIn(Modules()), ::testing::ValuesIn(ChunkCases())),
    [](const ::testing::TestParamInfo<std::tuple<RuleSetModule, ChunkCase>>& param) {
      return std::string(std::get<0>(param.param).name) + "_" + std::get<1>(param.param).name;
    });

class RuleSetModuleTest : public ::testing::TestWithParam<RuleSetModule> {};

// A chunk without rules or version would be refused for a new component, but is taken when its
// UUID is already held.
TEST_P(RuleSetModuleTest, AHeldComponentIsMadeCurrentAgainWithoutItsRules) {
  const RuleSetModule& kind = GetParam();
  std::unique_ptr<Base> module = kind.make();
  ChunkNode root(BlankChunkId, true);
  FontWriter::AddComponent(root, kind.id, MakeTestUuid(1), "Erste", Bytes(Rules));
  FontWriter::AddComponent(root, kind.id, MakeTestUuid(2), "Zweite", Bytes(Rules));
  // Shares its UUID with the first chunk, so it has to be loaded after it.
  FontWriter::AddComponent(root, kind.id, MakeTestUuid(1), "Erste ohne Regeln", {}, "");
  ASSERT_EQ(module->LoadChunk(root.Child(0)), 1);
  ASSERT_EQ(module->LoadChunk(root.Child(1)), 1);
  EXPECT_EQ(module->LoadChunk(root.Child(2)), 1);
  // Still two: the third chunk selected the held component and added none.
  EXPECT_EQ(kind.components(*module).Count(), 2u);
  ASSERT_NE(kind.components(*module).Current(), nullptr);
  // The second component was loaded last with rules, so UUID 1 is current only because of the
  // third call.
  EXPECT_EQ(kind.components(*module).Current()->uuid, MakeTestUuid(1));
}

INSTANTIATE_TEST_SUITE_P(Modules, RuleSetModuleTest, ::testing::ValuesIn(Modules()),
                         [](const ::testing::TestParamInfo<RuleSetModule>& param) {
                           return std::string(param.param.name);
                         });

}  // namespace
}  // namespace snv
