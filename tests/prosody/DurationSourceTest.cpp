#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "engine/framework/Phonemes.h"
#include "engine/prosody/DurationModel.h"
#include "tests/prosody/CaseName.h"
#include "tests/prosody/Models.h"
#include "tools/snvfont/DurationSource.h"
#include "tools/snvfont/PayloadCompiler.h"
#include "tools/snvfont/SourceText.h"

namespace snvfont {
namespace {

using snv::CMSegDuration;
using snv::DurationNode;
using snv::DurationPhone;
using snv::prosodytest::CaseName;
using snv::prosodytest::Code;

// Marks a yes or no side without a child; the text spells it 'none'.
constexpr uint16_t None = 0xFFFF;

const GroupCompiler& Duration() {
  const GroupCompiler* compiler = FindGroupCompiler("duration");
  if (compiler == nullptr) throw std::logic_error("no duration compiler");
  return *compiler;
}

// The model the source compiles into, read back by the engine's reader.
struct Compiled {
  snv::prosodytest::Owned<CMSegDuration> model = snv::prosodytest::Make<CMSegDuration>();
  std::vector<LeafBytes> leaves;
};

// A CompileError passes through to the calling test. A failed load is recorded with EXPECT_TRUE
// because ASSERT_TRUE cannot be used in a function that returns a value.
Compiled Compile(const std::string& source) {
  Compiled c;
  c.leaves = Duration().compile(source);
  EXPECT_TRUE(LoadFromLeaves(*c.model, c.leaves));
  return c;
}

// Factors are fixed point with 16 fraction bits: 1.5 becomes 0x18000 and 1.0625 becomes 0x11000,
// while 0x10001 is taken as it stands. When left out, both are 0x10000, which is 1. Flag names and
// numbers combine, so vowel|0x10 gives 0x40010. The unlisted phone b reads as a default record.
TEST(DurationSource, PhonesByNameWithFlagsBaseSpreadAndFactors) {
  Compiled c = Compile(
      "# a small model\n"
      "phone a    vowel          1280 320  1.5 2\n"
      "phone n    0x3             800 160\n"
      "phone (ai) vowel|0x10     1600   0  1.0625 0x10001\n"
      "phone 0x7F 0              2000   0\n"
      "tree\n"
      "leaf 0\n");
  ASSERT_EQ(c.leaves.size(), 3u);
  EXPECT_EQ(c.model->Phone(Code("a")), (DurationPhone{0x40000, 1280, 320, 0x18000, 0x20000}));
  EXPECT_EQ(c.model->Phone(Code("n")), (DurationPhone{3, 800, 160, 0x10000, 0x10000}));
  EXPECT_EQ(c.model->Phone(Code("(ai)")), (DurationPhone{0x40010, 1600, 0, 0x11000, 0x10001}));
  EXPECT_EQ(c.model->Phone(0x7F).base, 2000u);
  EXPECT_EQ(c.model->Phone(Code("b")), DurationPhone{});
}

// A node is followed by its whole yes side and then by its no side. The root's yes side takes
// numbers 1 and 2, so its no side starts at 3. 'none' uses up no number, and @0 refers back to the
// root.
TEST(DurationSource, TheNestedTreeIsNumberedNodeYesNo) {
  Compiled c = Compile(
      "tree\n"
      "if seg(0).syl:stress == 1\n"
      "  if seg(+1).phone == n\n"
      "    leaf 256\n"
      "  else\n"
      "    none\n"
      "else\n"
      "  if phone(-1).vowel >= 1 @0 else leaf -2048\n");
  const uint16_t n = Code("n");
  // The first field packs bit 14 for the segment table, three bits of signed offset, five of byte,
  // three of shift and three of width less one: 0x40B1 is 0x4000 | 2 << 6 | 6 << 3 | 1. The second
  // field has the kind in its top three bits, 1 for ==, 6 for >= and 7 for a leaf, above a 13-bit
  // constant. Leaf -2048 is stored as 4096 - 2048 = 2048.
  EXPECT_EQ(c.model->Tree(), (std::vector<DurationNode>{
                                 {0x40B1, 1 << 13 | 1, 1, 3},                            // byte 2, shift 6, width 2
                                 {0x4807, static_cast<uint16_t>(1 << 13 | n), 2, None},  // offset +1, byte 0, width 8
                                 {0, 7 << 13 | 256, None, None},
                                 {0x3890, 6 << 13 | 1, 0, 4},  // offset -1, byte 2, shift 2, width 1, phone table
                                 {0, 7 << 13 | 2048, None, None},
                             }));
}

// Drives the bit fields to their limits: offset -4 is stored as 4 in three bits, width 8 as 7, and
// 8191 fills the constant.
TEST(DurationSource, RawNodesAndBits) {
  Compiled c = Compile("tree\nif seg(-4).bits(31,7,8) > 8191 @1 else @1\nraw 0x8001 0xE123 0x5 0xFFFF\n");
  ASSERT_EQ(c.model->Tree().size(), 2u);
  EXPECT_EQ(c.model->Tree()[0], (DurationNode{0x4000 | 4 << 11 | 31 << 6 | 7 << 3 | 7, 5 << 13 | 8191, 1, 1}));
  EXPECT_EQ(c.model->Tree()[1], (DurationNode{0x8001, 0xE123, 5, None}));
}

// The MODI leaf is dropped, not written with factors of 1. The source also ends without a newline,
// which must be accepted.
TEST(DurationSource, NoFactorsLeavesOutMODI) {
  std::vector<LeafBytes> leaves = Duration().compile("phone a vowel 1 2\nno factors\ntree\nleaf 1");
  ASSERT_EQ(leaves.size(), 2u);
  EXPECT_EQ(snv::ChunkIdText(leaves[0].id), "SEGS");
  EXPECT_EQ(snv::ChunkIdText(leaves[1].id), "TREE");
}

// The dump's form of a model, and the model back from it.
std::optional<std::string> Decompile(const CMSegDuration& model) {
  return Duration().decompile(StoredLeaves(const_cast<CMSegDuration&>(model)));
}

// Phones come out in code order, not in the order they were set. Factors are omitted when both are
// 1, as for 0x20, and 0x12345 stays hexadecimal where 0x18000 becomes 1.5.
TEST(DurationSource, DumpWritesChangedPhonesAndANestedTree) {
  auto model = snv::prosodytest::Make<CMSegDuration>();
  model->SetPhone(Code("a"), DurationPhone{0x40000, 1280, 320, 0x18000, 0x20000});
  model->SetPhone(Code("#"), DurationPhone{1, 2, 3, 0x10000, 0x12345});
  model->SetPhone(Code(" "), DurationPhone{0, 5, 0, 0x10000, 0x10000});
  // Leaf constants from 2048 up are read less 4096: 4095 gives -1 and 6144 gives 2048. The nodes
  // lie in pre-order, which lets the dump nest them.
  model->SetTree({{0x4000 | 1 << 11 | 7, static_cast<uint16_t>(1 << 13 | Code("n")), 1, 2},
                  {0, 7 << 13 | 4095, None, None},
                  {0x4000 | 6 << 6 | 2 << 3 | 3, 2 << 13 | 3, None, 3},
                  {0, 7 << 13 | 6144, None, None}});
  EXPECT_EQ(Decompile(*model),
            "phone 0x20  0x00000000            5      0\n"
            "phone 0x23  0x00000001            2      3  1 0x12345\n"
            "phone a     vowel              1280    320  1.5 2\n"
            "tree\n"
            "if seg(+1).phone == n\n"
            "  leaf -1\n"
            "else\n"
            "  if seg(0).aunit:nSyl != 3\n"
            "    none\n"
            "  else\n"
            "    leaf 2048");
}

// Nested text numbers the yes side first, so this order needs the flat form with @N references. A
// node without an exact plain spelling falls back to raw: compiling 'leaf 904' would store 904,
// not 5000, and kind 4 has no operator.
TEST(DurationSource, DumpWritesOtherNodeOrdersFlat) {
  auto model = snv::prosodytest::Make<CMSegDuration>();
  model->SetTree({{0x4007, 1 << 13 | 97, 2, 1},      // its yes child comes after its no child
                  {0, 7 << 13 | 5, None, None},
                  {0, 7 << 13 | 5000, None, None},  // leaf 904 written as 5000 rather than 904
                  {0x4000, 4 << 13 | 1, 0, 0}});     // a test of kind 4, unreachable
  EXPECT_EQ(Decompile(*model),
            "tree\n"
            "if seg(0).phone == a @2 else @1  # 0\n"
            "leaf 5  # 1\n"
            "raw 0x0000 0xF388 0xFFFF 0xFFFF  # 2\n"
            "raw 0x4000 0x8001 0x0000 0x0000  # 3");
}

// Random models, each stored by the engine and dumped: building the dump
// gives back the same leaves.
TEST(DurationSource, BuildingADumpGivesTheSameLeaves) {
  // The fixed seed lets a failing round be reproduced. The argument of below() must not be 0,
  // since it is a divisor.
  std::mt19937 random(4711);
  auto below = [&](uint32_t n) { return static_cast<uint32_t>(random() % n); };
  for (int round = 0; round < 300; ++round) {
    const bool withoutModi = below(4) == 0;
    auto model = snv::prosodytest::Make<CMSegDuration>();
    for (int k = static_cast<int>(below(6)); k > 0; --k) {
      DurationPhone p{static_cast<uint32_t>(random()), below(4) == 0 ? static_cast<uint32_t>(random()) : below(5000),
                      below(400), below(2) == 0 ? 0x10000 : below(8) * 4096, static_cast<uint32_t>(random())};
      // The MODI leaf is removed further down, so the factors must be 1 here or the model would
      // lose information with it.
      if (withoutModi) p.factor1 = p.factor2 = 0x10000;
      model->SetPhone(static_cast<uint8_t>(below(256)), p);
    }
    std::vector<DurationNode> nodes(1 + below(12));
    // A child may be the node itself, an earlier node or one shared with another parent, so these
    // graphs need not be trees and still have to survive the round trip.
    auto child = [&]() { return below(4) == 0 ? None : static_cast<uint16_t>(below(static_cast<uint32_t>(nodes.size()))); };
    for (DurationNode& n : nodes) {
      n.flags = static_cast<uint16_t>(random());
      n.test = static_cast<uint16_t>(below(3) == 0 ? 7 << 13 | below(0x2000) : random());
      n.yes = child();
      n.no = child();
      // The other half of the kind 7 nodes keep their random children, which a 'leaf' line has no
      // place for.
      if (snv::duration_node::Kind(n) == 7 && below(2) == 0) n.yes = n.no = None;
    }
    if (below(2) == 0) {  // a tree in pre-order, dumped nested
      // Nodes 1 to 3 form the root's yes side and 4 to 5 its no side. Kind 4 is left out, and the
      // leaf constants avoid 4096 to 6143, the range that has no exact 'leaf' spelling.
      nodes = {
          {0x40B1, 1 << 13 | 1, 1, 4},
          {static_cast<uint16_t>(below(0x8000)), static_cast<uint16_t>((1 + below(3)) << 13 | below(300)), 2, 3},
          {0, static_cast<uint16_t>(7 << 13 | below(2048)), None, None},
          {0, static_cast<uint16_t>(7 << 13 | (6144 + below(2048))), None, None},
          {static_cast<uint16_t>(below(0x8000)), static_cast<uint16_t>((5 + below(2)) << 13 | below(8192)), None, 5},
          {0, 7 << 13, None, None},
      };
    }
    ASSERT_EQ(model->SetTree(nodes), 1);
    std::vector<LeafBytes> leaves = StoredLeaves(*model);
    if (withoutModi) leaves.erase(leaves.begin() + 1);
    std::optional<std::string> text = Duration().decompile(leaves);
    ASSERT_TRUE(text.has_value());
    // Without the catch, a dump that the compiler rejects would fail the test without showing the
    // text or the line.
    try {
      EXPECT_EQ(Duration().compile(*text), leaves) << *text;
    } catch (const CompileError& error) {
      FAIL() << error.what() << " at line " << error.Line() << "\n" << *text;
    }
  }
}

// The chain is in pre-order, so its order alone would allow nesting; the depth of 600 tests is
// what calls for the flat form. The leaf is node 600, and the index comment searched for below
// belongs to flat output, so finding it shows which form was chosen.
TEST(DurationSource, DeepTreesAreWrittenFlatAndReadBack) {
  auto model = snv::prosodytest::Make<CMSegDuration>();
  std::vector<DurationNode> chain;
  for (uint16_t i = 0; i < 600; ++i) chain.push_back({0x4000, 1 << 13 | 5, None, static_cast<uint16_t>(i + 1)});
  chain.push_back({0, 7 << 13 | 1, None, None});
  ASSERT_EQ(model->SetTree(chain), 1);
  std::vector<LeafBytes> leaves = StoredLeaves(*model);
  std::optional<std::string> text = Duration().decompile(leaves);
  ASSERT_TRUE(text.has_value());
  EXPECT_NE(text->find("  # 600"), std::string::npos);
  EXPECT_EQ(Duration().compile(*text), leaves);
}

struct ErrorCase {
  const char* name;
  std::string source;
  // Line expected in the error; 0 goes with faults found in the model as a whole, such as an empty
  // tree or a reference past its last node.
  int line;
  std::string message;
};

void PrintTo(const ErrorCase& c, std::ostream* out) { *out << c.name; }

class DurationErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(DurationErrors, NameTheLine) {
  const ErrorCase& c = GetParam();
  // The failure after compile() is needed because a source that compiles without an error would
  // otherwise pass.
  try {
    Duration().compile(c.source);
    ADD_FAILURE() << "no error";
  } catch (const CompileError& error) {
    EXPECT_EQ(error.Line(), c.line);
    EXPECT_EQ(std::string(error.what()), c.message);
  }
}

// '@0 else @0' gives a test valid children on one line, so its condition is the sole fault. The
// limits follow from the bit fields: three signed bits allow offsets -4 to 3, thirteen bits allow
// constants 0 to 8191. A missing or unfinished tree is reported at the last line of the source.
INSTANTIATE_TEST_SUITE_P(
    Duration, DurationErrors,
    ::testing::Values(
        ErrorCase{"NoTree", "phone a vowel 1 2\n", 1, "a duration model needs its 'tree'"},
        ErrorCase{"EmptyTree", "tree\n# nothing\n", 0, "the tree has no node"},
        ErrorCase{"UnknownPhone", "phone qq 0 1 2\ntree\nleaf 0", 1, "unknown phone 'qq' (SAMPA, or 0xNN)"},
        ErrorCase{"PhoneTwice", "phone a 0 1 2\nphone a 0 1 2\ntree\nleaf 0", 2, "phone 'a' is given twice"},
        ErrorCase{"OneFactor", "phone a 0 1 2 1.5\ntree\nleaf 0", 1,
                  "a phone is 'phone NAME FLAGS BASE SPREAD [FACTOR1 FACTOR2]'"},
        ErrorCase{"BadFactor", "phone a 0 1 2 1.5x 2\ntree\nleaf 0", 1, "not a factor such as 1.5 or 0x18000: '1.5x'"},
        ErrorCase{"BadFlags", "phone a vowel|consonant 1 2\ntree\nleaf 0", 1, "not class flags: 'consonant'"},
        ErrorCase{"NegativeBase", "phone a 0 -1 2\ntree\nleaf 0", 1, "not a base duration: '-1'"},
        ErrorCase{"FactorsWithoutMODI", "phone a 0 1 2 2 2\nno factors\ntree\nleaf 0", 0,
                  "phone 'a' has factors although the model has 'no factors'"},
        ErrorCase{"UnknownLine", "phones\ntree\nleaf 0", 1, "expected 'phone', 'no factors' or 'tree' but found 'phones'"},
        ErrorCase{"LeafTooLarge", "tree\nleaf 4096", 2, "a leaf value is -2048 to 4095: '4096'"},
        ErrorCase{"NoElse", "tree\nif seg(0).phone == a\n leaf 1\n leaf 2", 4, "expected 'else' but found 'leaf'"},
        ErrorCase{"UnknownFeature", "tree\nif seg(0).syl:long == 1 @0 else @0", 2,
                  "not a feature such as seg(0).syl:stress: 'seg(0).syl:long'"},
        ErrorCase{"OffsetTooFar", "tree\nif seg(4).phone == a @0 else @0", 2, "a phone offset is -4 to 3: 'seg(4).phone'"},
        ErrorCase{"BadBits", "tree\nif phone(0).bits(2,8,1) == 1 @0 else @0", 2,
                  "bits(BYTE,SHIFT,WIDTH) takes a byte 0-31, a shift 0-7 and a width 1-8"},
        ErrorCase{"KindFourHasNoOperator", "tree\nif seg(0).phone < a @0 else @0", 2,
                  "not a comparison (== != <= > >=): '<'"},
        ErrorCase{"ConstantTooLarge", "tree\nif seg(0).seg:pos == 8192 @0 else @0", 2, "a constant is 0 to 8191: '8192'"},
        ErrorCase{"UnknownPhoneConstant", "tree\nif seg(0).phone == qq @0 else @0", 2, "unknown phone 'qq'"},
        ErrorCase{"ReferenceBeyondTheTree", "tree\nif seg(0).phone == a @0 else @7", 0,
                  "a child reference lies beyond the tree's nodes"},
        ErrorCase{"TreeEndsEarly", "tree\nif seg(0).phone == a\n  leaf 1\nelse", 4,
                  "the tree ends where a node should be"},
        ErrorCase{"RawNeedsFourNumbers", "tree\nraw 1 2 3", 2, "the tree ends where a no child should be"}),
    CaseName());

}  // namespace
}  // namespace snvfont
