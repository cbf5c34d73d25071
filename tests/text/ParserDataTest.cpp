// Loading "PARS" components: what a damaged or incomplete chunk leaves
// behind, which components are current, and where the character classes
// come from.
#include <gtest/gtest.h>

#include <functional>

#include "engine/fonts/Component.h"
#include "engine/framework/Status.h"
#include "engine/text/ParserFormat.h"
#include "tests/text/ParserFixture.h"

namespace snv::test {
namespace {

constexpr char ParserFont[] = "parser-font.txt";
// The identifier the fixture parser-font.txt gives its component. The tests below compare the
// current component's id with it, so the two must change together.
const Uuid ParserId = *ParseGuid("{C1000001-0000-0000-0000-000000000001}");

// Dereferences the lookup result, so the container must have a PARS chunk directly under its root.
ChunkNode& Pars(Container& container) { return *FindChunk(container, pars::ChunkIdPARS); }

// Null when the chunk has no such child. The tests use that to check that a leaf is absent; the
// two helpers below dereference the result and need the leaf to exist.
ChunkNode* Leaf(ChunkNode& chunk, ChunkId id) { return chunk.FindChild(id); }

// Replaces the leaf's whole data rather than part of it. To change one byte, a case takes a copy
// with LeafBytes, edits it and hands the full vector back here.
void SetLeafBytes(ChunkNode& chunk, ChunkId id, std::vector<uint8_t> bytes) {
  Leaf(chunk, id)->SetData(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

// Returns a copy, so editing it leaves the chunk as it was until SetLeafBytes stores it.
std::vector<uint8_t> LeafBytes(ChunkNode& chunk, ChunkId id) {
  const Stream& data = Leaf(chunk, id)->Data();
  return {data.Data(), data.Data() + data.Length()};
}

// The text reference of the one word unit the parser sent on.
bool PassedAsText(const std::vector<OutUnit>& units) {
  // Both halves are needed: the data must have the size of a text reference, so it was not
  // replaced by phonemes, and no PCWORD record may have been added, so the word took no part in
  // the hierarchy. No unit at all, or more than one, also gives false.
  return units.size() == 1 && IsTextReference(static_cast<uint32_t>(units[0].data.size())) &&
         !units[0].Has(rec::PCWORD);
}

TEST(ParserLoading, ACompleteComponentLoadsAndAnalysesWithoutDecisionTrees) {
  auto font = LoadFixture(ParserFont);
  // Makes sure the fixture really lacks the tree leaf; otherwise the load below would prove
  // nothing about components without trees.
  ASSERT_EQ(Leaf(Pars(*font), pars::ChunkIdDTRE), nullptr);
  ParserChain chain;
  EXPECT_EQ(chain.Load(*font), 1);
  const std::vector<OutUnit> units = chain.Run(Sentence().Word("Haus"));
  ASSERT_EQ(units.size(), 1u);
  EXPECT_EQ(units[0].Phonemes(), "#h'(au)s");
}

TEST(ParserLoading, FormOfFormatOneFailsTheLoadAndItsResetTablesAnswer) {
  auto font = LoadFixture(ParserFont, "cell-size 4", "format 1\ncell-size 4");
  ParserChain chain;
  EXPECT_EQ(chain.Load(*font), 0);
  // Read directly after the load, before another parser call can set a new status.
  EXPECT_EQ(lastStatus, StatusBadData);
  // The component stays, current, and analyses nothing.
  ASSERT_EQ(chain.parser.Components().Count(), 1u);
  EXPECT_NE(chain.parser.Components().Current(), nullptr);
  EXPECT_TRUE(PassedAsText(chain.Run(Sentence().Word("Haus"))));
  EXPECT_EQ(chain.parser.CountAnalyses("Haus", 4), 0);
  // A component is current, so its tables answer, not the base rules: they
  // were reset and never read, so every character is of class 0 (blank)
  // and maps to itself.
  EXPECT_TRUE(chain.parser.IsSpace('a'));
  // Blank is a class of its own, so a letter of class 0 counts as a space and as neither letter,
  // digit nor punctuation.
  EXPECT_FALSE(chain.parser.IsAlpha('a'));
  EXPECT_FALSE(chain.parser.IsDigit('7'));
  EXPECT_FALSE(chain.parser.IsPunct('.'));
  EXPECT_EQ(chain.parser.MapChar('A'), 'A');
  // With each character mapped to itself there is no folding, so 'A' and 'a' stay different.
  EXPECT_NE(chain.parser.CompareNoCase("A", "a"), 0);
}

TEST(ParserLoading, CharacterOperationsAnswerFromTheCurrentTables) {
  auto font = LoadFixture(ParserFont);
  ParserChain chain;
  // No component: the base rules.
  EXPECT_FALSE(chain.parser.IsUpper(0xC4));
  // The vertical tab tells the two sources apart: a space by the base rules here, but no blank in
  // the fixture's table once the component is loaded.
  EXPECT_TRUE(chain.parser.IsSpace('\v'));
  EXPECT_TRUE(chain.parser.IsPunct('~'));
  ASSERT_EQ(chain.Load(*font), 1);
  EXPECT_TRUE(chain.parser.IsUpper(0xC4));         // class upper
  EXPECT_TRUE(chain.parser.IsLower(0xDF));         // class lower
  EXPECT_FALSE(chain.parser.IsAlpha(0xC0));        // class none
  EXPECT_TRUE(chain.parser.IsSpace('\t'));
  EXPECT_FALSE(chain.parser.IsSpace('\v'));        // no blank here
  EXPECT_TRUE(chain.parser.IsDigit('7'));
  EXPECT_TRUE(chain.parser.IsAlnum('7'));
  EXPECT_EQ(chain.parser.MapChar(0xDC), 0xFC);     // Ü compares as ü
  // Both sides map to the same bytes, since 0xDC becomes 0xFC and the capitals become small
  // letters. The hex escapes end where they should because R and r are not hex digits.
  EXPECT_EQ(chain.parser.CompareNoCase("T\xDCR", "t\xFCr"), 0);
  // The first difference after mapping is 'a' against 'o' in the second place, so the result is
  // negative.
  EXPECT_LT(chain.parser.CompareNoCase("Haus", "Hof"), 0);
  // Only the first four characters count, and they are equal after mapping.
  EXPECT_EQ(chain.parser.CompareNoCaseN("HAUSTUER", "haus", 4), 0);
  // With five, the 't' of the longer word meets the end of "haus", so the longer word is greater.
  EXPECT_GT(chain.parser.CompareNoCaseN("HAUSTUER", "haus", 5), 0);
}

TEST(ParserLoading, AKnownUuidMakesItsComponentCurrentWithoutReloading) {
  auto font = LoadFixture(ParserFont);
  auto other = LoadFixture("parser-trees.txt");
  // The edit touches only the cell format, so this container still has the UUID of the first font.
  auto broken = LoadFixture(ParserFont, "cell-size 4", "format 1\ncell-size 4");
  ParserChain chain;
  ASSERT_EQ(chain.Load(*font), 1);
  // The second font is now current, so finding ParserId current at the end shows that the third
  // load switched back.
  ASSERT_EQ(chain.Load(*other), 1);
  ASSERT_EQ(chain.parser.Components().Count(), 2u);
  // The same UUID again, with a FORM that would fail: taken as it was.
  EXPECT_EQ(chain.Load(*broken), 1);
  // The known component is reused; no second entry with the same UUID appears.
  EXPECT_EQ(chain.parser.Components().Count(), 2u);
  EXPECT_EQ(chain.parser.Components().Current()->data.Id(), ParserId);
  // The word is still analysed, so the tables read by the first load were not replaced by those of
  // the broken chunk.
  EXPECT_EQ(chain.Run(Sentence().Word("Haus"))[0].Phonemes(), "#h'(au)s");
}

TEST(ParserLoading, ReleasingTheCurrentComponentMakesTheNextOneCurrent) {
  auto font = LoadFixture(ParserFont);
  auto other = LoadFixture("parser-trees.txt");
  ParserChain chain;
  ASSERT_EQ(chain.Load(*font), 1);
  ASSERT_EQ(chain.Load(*other), 1);
  CatalogueEntry entry;
  // The font loaded last is the current one, so this entry names parser-trees.txt.
  entry.uuid = chain.parser.Components().Current()->data.Id();
  // QueryVoice answers 3 for the current component and 0 once it has been released. The 3 for
  // ParserId at the end is therefore the sign that the remaining component has taken over.
  EXPECT_EQ(chain.parser.QueryVoice(entry), 3);
  EXPECT_EQ(chain.parser.ReleaseVoice(entry), 1);
  EXPECT_EQ(chain.parser.QueryVoice(entry), 0);
  entry.uuid = ParserId;
  EXPECT_EQ(chain.parser.QueryVoice(entry), 3);
}

// The name becomes part of the test's name, so it must be unique and made of letters, digits or
// underscores. The function gets the PARS chunk of a freshly built fixture and changes it in
// place.
struct RefusedChunk {
  const char* name;
  std::function<void(ChunkNode&)> damage;
};

std::string Name(const testing::TestParamInfo<RefusedChunk>& info) { return info.param.name; }

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// struct. Without it a failing case would be printed as raw bytes.
void PrintTo(const RefusedChunk& c, std::ostream* out) { *out << c.name; }

class ParserRefusal : public testing::TestWithParam<RefusedChunk> {};

// Refused chunks leave no component behind.
TEST_P(ParserRefusal, LeavesNoComponent) {
  // Built anew for each case, so one case's damage cannot reach the next.
  auto font = LoadFixture(ParserFont);
  GetParam().damage(Pars(*font));
  ParserChain chain;
  EXPECT_EQ(chain.Load(*font), 0);
  EXPECT_EQ(chain.parser.Components().Count(), 0u);
  // The base rules and reset tables both map 'A' to itself, so it is the count of 0 above that
  // shows no component was kept.
  EXPECT_EQ(chain.parser.MapChar('A'), 'A');
}

// Giving a leaf another id hides it from a lookup by the old id, which stands for a missing leaf
// without removing anything. The other two cases keep the id and change the bytes.
INSTANTIATE_TEST_SUITE_P(
    Chunks, ParserRefusal,
    testing::Values(
        RefusedChunk{"WithoutUuid", [](ChunkNode& c) { Leaf(c, ChunkIdUUID)->SetId(MakeChunkId("UUIX")); }},
        RefusedChunk{"WithAShortUuid", [](ChunkNode& c) { SetLeafBytes(c, ChunkIdUUID, {1, 2, 3}); }},
        RefusedChunk{"WithoutVers", [](ChunkNode& c) { Leaf(c, ChunkIdVERS)->SetId(MakeChunkId("VERX")); }},
        RefusedChunk{"WithInterfaceVersion1001", [](ChunkNode& c) { SetLeafBytes(c, ChunkIdIVER, {'1', '0', '0', '1'}); }}),
    Name);

// The expected load result is part of the case because loading and being ready differ: without
// CODE or ASSE the load returns 0, while the cases with altered bytes return 1 and still analyse
// nothing.
struct DamagedChunk {
  const char* name;
  int loads;  // LoadChunk's result
  std::function<void(ChunkNode&)> damage;
};

std::string DamageName(const testing::TestParamInfo<DamagedChunk>& info) { return info.param.name; }

void PrintTo(const DamagedChunk& c, std::ostream* out) { *out << c.name; }

class ParserDamage : public testing::TestWithParam<DamagedChunk> {};

// A component that is loaded but not ready is current and analyses
// nothing: every word passes as its text, the word queries find nothing.
TEST_P(ParserDamage, AnalysesNothing) {
  auto font = LoadFixture(ParserFont);
  GetParam().damage(Pars(*font));
  ParserChain chain;
  EXPECT_EQ(chain.Load(*font), GetParam().loads);
  ASSERT_NE(chain.parser.Components().Current(), nullptr);
  EXPECT_TRUE(PassedAsText(chain.Run(Sentence().Word("Haus"))));
  // Both outputs start at 1, so the zeros expected below show that AnalyseWord writes them even
  // when it finds nothing.
  uint32_t score = 1;
  int length = 1;
  EXPECT_EQ(chain.parser.AnalyseWord("Haus", 4, &score, &length), 0);
  EXPECT_EQ(score, 0u);
  EXPECT_EQ(length, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Chunks, ParserDamage,
    testing::Values(
        DamagedChunk{"WithoutCode", 0, [](ChunkNode& c) { Leaf(c, pars::ChunkIdCODE)->SetId(MakeChunkId("CODX")); }},
        DamagedChunk{"WithoutAsse", 0, [](ChunkNode& c) { Leaf(c, pars::ChunkIdASSE)->SetId(MakeChunkId("ASSX")); }},
        DamagedChunk{"WithATreeOfTwoNodes", 1,
                     [](ChunkNode& c) {
                       std::vector<uint8_t> tree = LeafBytes(c, pars::ChunkIdTREE);
                       // Keeps the first two whole nodes, so the data still ends on a node
                       // boundary and is merely too small.
                       tree.resize(2 * pars::NodeSize);
                       SetLeafBytes(c, pars::ChunkIdTREE, tree);
                     }},
        DamagedChunk{"WithEmptyData", 1, [](ChunkNode& c) { SetLeafBytes(c, pars::ChunkIdDATA, {}); }},
        DamagedChunk{"WithEmptyCfmt", 1, [](ChunkNode& c) { SetLeafBytes(c, pars::ChunkIdCFMT, {}); }},
        DamagedChunk{"WithACellOfOneRecord", 1, [](ChunkNode& c) { SetLeafBytes(c, pars::ChunkIdCELL, {1, 1, 0, 0}); }},
        DamagedChunk{"WithCodeVersion2", 1,
                     [](ChunkNode& c) {
                       std::vector<uint8_t> code = LeafBytes(c, pars::ChunkIdCODE);
                       // Only this byte changes; the programs after it stay as compiled, so
                       // nothing else can keep the component from being ready.
                       code[2] = 2;
                       SetLeafBytes(c, pars::ChunkIdCODE, code);
                     }},
        DamagedChunk{"WithCodeCutShort", 1,
                     [](ChunkNode& c) {
                       std::vector<uint8_t> code = LeafBytes(c, pars::ChunkIdCODE);
                       // The beginning stays intact, so reading starts normally and runs out of
                       // data part way.
                       code.resize(code.size() / 2);
                       SetLeafBytes(c, pars::ChunkIdCODE, code);
                     }},
        DamagedChunk{"WithAsseOfAnotherMagic", 1,
                     [](ChunkNode& c) {
                       std::vector<uint8_t> asse = LeafBytes(c, pars::ChunkIdASSE);
                       asse[1] = 2;
                       SetLeafBytes(c, pars::ChunkIdASSE, asse);
                     }},
        DamagedChunk{"WithSubstitutionsBeyondAsse", 1,
                     [](ChunkNode& c) {
                       std::vector<uint8_t> asse = LeafBytes(c, pars::ChunkIdASSE);
                       // Only the end is cut, so the chunk still begins as before and the last
                       // part it describes no longer fits.
                       asse.resize(asse.size() - 2);
                       SetLeafBytes(c, pars::ChunkIdASSE, asse);
                     }}),
    DamageName);

}  // namespace
}  // namespace snv::test
