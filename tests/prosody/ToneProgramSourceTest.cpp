/*
 * Checks the text form of tone programs in both directions. AssembleToneProgram turns source into
 * two byte strings, jump for the entries and code for the instruction words, and these are
 * compared with words worked out by hand; bad source must throw CompileError with the right line
 * and message. DisassembleToneProgram is held to a listing written out in full and to the rule
 * that assembling a listing gives back the bytes it came from, for chosen and for random programs.
 * The last test reaches the same conversion through the "tones" group compiler.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "engine/framework/ByteOrder.h"
#include "tests/prosody/CaseName.h"
#include "tools/snvfont/PayloadCompiler.h"
#include "tools/snvfont/ToneProgramSource.h"

namespace snvfont {
namespace {

using snv::prosodytest::CaseName;

// Lays the words out through StoreU32, so the expected values below can be written as plain
// numbers. The tail follows the last word without padding: one word and {1, 2, 3} give 7 bytes.
std::vector<uint8_t> Words(const std::vector<uint32_t>& words, const std::vector<uint8_t>& tail = {}) {
  std::vector<uint8_t> bytes;
  for (uint32_t w : words) {
    uint8_t b[4];
    snv::StoreU32(b, w);
    bytes.insert(bytes.end(), b, b + 4);
  }
  bytes.insert(bytes.end(), tail.begin(), tail.end());
  return bytes;
}

// Flattens each pair to two words, tone first and place second, so one entry takes 8 bytes of the
// jump data.
std::vector<uint8_t> Entries(const std::vector<std::pair<uint32_t, uint32_t>>& entries) {
  std::vector<uint32_t> words;
  for (auto [tone, point] : entries) {
    words.push_back(tone);
    words.push_back(point);
  }
  return Words(words);
}

// Each line's words worked out by hand from the instruction tables.
struct AssemblyCase {
  const char* name;
  std::string source;
  std::vector<uint32_t> code;
  // Tone code and word index of each entry, in source order. Entry lines add nothing to the code,
  // so in EntriesByLabelAndNumber the label on the fourth line still has index 0.
  std::vector<std::pair<uint32_t, uint32_t>> jump;
};

void PrintTo(const AssemblyCase& c, std::ostream* out) { *out << c.name; }

// Jumps show how a word is put together: 'jump lt,back' is operation 2 in the top four bits,
// condition 3 in the next four and the label's word index in the low 24, here 1 because one 'end'
// stands before it, so 0x23000001. Extra words follow the instruction word, and their order
// depends on the instruction: move puts the source's word first, add the destination's.
std::vector<AssemblyCase> AllAssemblyCases() {
  return {
      {"MoveImmediateToRegister", "move   r0,#3", {0x00000400, 3}, {}},
      {"MoveBetweenFeatures", "move (~1).9,(r2).4", {0x00A44829}, {}},
      {"ArithmeticTakesTheDestinationWordFirst", "add (3).7,#-1", {0x11000607, 3, 0xFFFFFFFF}, {}},
      {"MoveTakesTheSourceWordFirst", "move (3).7,#0x10", {0x00000607, 0x10, 3}, {}},
      {"CmpOfRegisters", "cmp ~15,r15", {0x105E03E0}, {}},
      {"Xor", "xor r1, ~0", {0x15200420}, {}},
      {"EmptyOperand", "move ,r1", {0x00420C00}, {}},
      {"JumpToALabel", "end\nback: end\n  jump lt,back", {0x30000000, 0x30000000, 0x23000001}, {}},
      {"JumpForward", "jump ge,ahead\nahead:\nend", {0x26000001, 0x30000000}, {}},
      {"CallByNumber", "call 0x000010", {0x40000010}, {}},
      {"LabelAndInstructionOnOneLine", "top: call z,top", {0x41000000}, {}},
      {"SymbolicTarget", "target (~0).0,H(20),syllable(50),0,100", {0x80000800, 0x10505500}, {}},
      {"TargetInMode3TakesTheTargetWordFirst", "target (5).3,0x12345678", {0x80000603, 0x12345678, 5}, {}},
      {"TargetOfARegister", "target (r3).0, F(prev),sonrhyme(155),315,0", {0x80000A60, 0x6017F83F}, {}},
      {"Words", ".word 0x70000000, 5 -1", {0x70000000, 5, 0xFFFFFFFF}, {}},
      {"CommentsAndBlankLines", "; a program\n\n  end   ; the end\n", {0x30000000}, {}},
      {"EntriesByLabelAndNumber", "entry L+H* start\nentry 0x1234 0x10\nentry -1 -2\nstart: end",
       {0x30000000}, {{0x20A0, 0}, {0x1234, 0x10}, {0xFFFFFFFF, 0xFFFFFFFE}}},
      {"EntryOfAPhraseAccent", "entry L- a\nentry H* a\na: end", {0x30000000}, {{0x2800, 0}, {0x00A0, 0}}},
  };
}

class Assembly : public ::testing::TestWithParam<AssemblyCase> {};

TEST_P(Assembly, Words) {
  const AssemblyCase& c = GetParam();
  ToneProgramBytes bytes = AssembleToneProgram(c.source);
  EXPECT_EQ(bytes.code, Words(c.code));
  EXPECT_EQ(bytes.jump, Entries(c.jump));
}

INSTANTIATE_TEST_SUITE_P(Tones, Assembly, ::testing::ValuesIn(AllAssemblyCases()), CaseName());

TEST(ToneProgramSource, TailsAreBytesAfterTheLastWordAndEntry) {
  ToneProgramBytes bytes = AssembleToneProgram("end\n.tail code 01 02 03\n.tail jump ff");
  EXPECT_EQ(bytes.code, Words({0x30000000}, {1, 2, 3}));
  EXPECT_EQ(bytes.jump, std::vector<uint8_t>{0xFF});
}

struct ErrorCase {
  const char* name;
  std::string source;
  int line;
  std::string message;
};

void PrintTo(const ErrorCase& c, std::ostream* out) { *out << c.name; }

class AssemblyErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(AssemblyErrors, NameTheLine) {
  const ErrorCase& c = GetParam();
  try {
    AssembleToneProgram(c.source);
    ADD_FAILURE() << "no error";
  } catch (const CompileError& error) {
    EXPECT_EQ(error.Line(), c.line);
    EXPECT_EQ(std::string(error.what()), c.message);
  }
}

// Several cases sit just outside a limit: register 16, feature 32, the immediate 0x100000000 one
// above 32 bits, the jump index 0x1000000 one above 24 bits. For a label defined twice, the second
// definition is the line reported.
INSTANTIATE_TEST_SUITE_P(
    Tones, AssemblyErrors,
    ::testing::Values(
        ErrorCase{"UnknownInstruction", "end\nmul r0,r1", 2, "unknown instruction 'mul'"},
        ErrorCase{"RegisterBeyond15", "move r16,#1", 1, "not a register number 0-15: '16'"},
        ErrorCase{"FeatureBeyond31", "move (~0).32,#1", 1, "not a feature index 0-31: '(~0).32'"},
        ErrorCase{"NotAnOperand", "add r0,x", 1, "not an operand: 'x'"},
        ErrorCase{"ImmediateTooLarge", "move r0,#0x100000000", 1, "not an immediate: '0x100000000'"},
        ErrorCase{"OneOperand", "move r0", 1, "expected 'DESTINATION,SOURCE'"},
        ErrorCase{"NoSuchLabel", "\n\njump nowhere", 3, "no label 'nowhere'"},
        ErrorCase{"LabelTwice", "a: end\na: end", 2, "label 'a' is defined twice"},
        ErrorCase{"UnknownCondition", "a: jump ne,a", 1, "not a condition (z nz lt le gt ge): 'ne'"},
        ErrorCase{"JumpBeyond24Bits", "jump 0x1000000", 1, "not a label or a word index up to 0xffffff: '0x1000000'"},
        ErrorCase{"TargetToAnImmediate", "target #1,0x10000000", 1, "a target goes to a syllable, not to an immediate"},
        ErrorCase{"TargetNotUnderstood", "target (~0).0,H(20),syllable(52),0,100", 1,
                  "not a target such as H(20),sonorant(50),0,100: 'H(20),syllable(52),0,100'"},
        ErrorCase{"EndWithOperands", "end r0", 1, "end takes no operands"},
        ErrorCase{"NotAToBILabel", "entry Q* a\na: end", 1, "not a ToBI label or a tone code: 'Q*'"},
        ErrorCase{"EntryWithoutPlace", "entry H*", 1, "an entry is 'entry TONE PLACE'"},
        ErrorCase{"WordTooLarge", ".word 0x1FFFFFFFF", 1, "not a 32-bit word: '0x1FFFFFFFF'"},
        ErrorCase{"TailOfAWholeWord", ".tail code 01 02 03 04", 1, "a tail has 1 to 3 bytes"},
        ErrorCase{"TailNotHex", ".tail jump 1", 1, "not a hex byte: '1'"},
        ErrorCase{"TailTwice", ".tail jump 01\n.tail jump 02", 2, "a second .tail jump"}),
    CaseName());

// ---- Disassembly -------------------------------------------------------------

TEST(ToneProgramSource, DisassemblyNamesJumpTargetsAndEntries) {
  const std::vector<uint8_t> jump = Entries({{0x20A0, 0}, {0x00A0, 5}, {0x1234, 0x99}, {0xFFFFFFFF, 2}});
  // Word indexes count extra words too: the first move covers 0 and 1, the jump is 2, the two
  // targets start at 3 and 5, and 'end' is 12. The entry place 0x99 lies beyond them and so keeps
  // its number.
  const std::vector<uint8_t> code = Words(
      {0x00000400, 3,                      // move r0,#3
       0x23000005,                         // jump lt,5
       0x80000800, 0x10505500,             // target (~0).0,...
       0x80000603, 0x00000001, 2,          // target (2).3,... whose extra word 6 is jumped to
       0x20000006,                         // jump 6
       0x40FFFFFF,                         // call outside the code
       0x07000400, 1,                      // a move with sub-operation bits
       0x30000000},
      {0xAB});
  // A label can stand only at the start of a line, so the target at word 5 is broken into three
  // .word lines to make room for loc_0006. The call to 0xffffff has no word to label and keeps its
  // number. An entry and a jump to the same word share one label, as with loc_0005.
  const std::string expected =
      "entry L+H* loc_0000\n"
      "entry H* loc_0005\n"
      "entry 0x1234 0x000099\n"
      "entry -1 loc_0002\n"
      "\n"
      "loc_0000:\n"
      "  move   r0,#3\n"
      "loc_0002:\n"
      "  jump   lt,loc_0005\n"
      "  target (~0).0,H(20),syllable(50),0,100\n"
      "loc_0005:\n"
      "  .word  0x80000603\n"
      "loc_0006:\n"
      "  .word  0x00000001\n"
      "  .word  0x00000002\n"
      "  jump   loc_0006\n"
      "  call   0xffffff\n"
      "  .word  0x07000400\n"
      "  .word  0x00000001\n"
      "  end\n"
      ".tail code ab";
  EXPECT_EQ(DisassembleToneProgram(jump, code), expected);
  ToneProgramBytes back = AssembleToneProgram(expected);
  EXPECT_EQ(back.jump, jump);
  EXPECT_EQ(back.code, code);
}

// Words the listing cannot express as instructions stay words: unused
// descriptor bits, conditions above 6, modes 7, targets to immediates,
// symbolic values it has no name for, an extra word beyond the code.
TEST(ToneProgramSource, WordsWithoutAnInstructionFormStayWords) {
  // The loop compares bytes, not the listing. If 0x00000401 were listed as 'move r0,#0', its
  // lowest bit would be lost and assembling would give 0x00000400.
  for (uint32_t word : {0x00000401u, 0x00000E00u, 0x27000000u, 0x80000000u, 0x81000800u, 0x30000001u, 0x16000400u,
                        0x5000000Fu, 0x80800800u}) {
    const std::vector<uint8_t> code = Words({word, 0});
    ToneProgramBytes back = AssembleToneProgram(DisassembleToneProgram({}, code));
    EXPECT_EQ(back.code, code) << std::hex << word;
  }
  const std::string text = DisassembleToneProgram({}, Words({0x80000800, 0x60F00000}));
  EXPECT_EQ(text, "  target (~0).0,0x60f00000");  // F( ) with value 60 has no name
  EXPECT_EQ(DisassembleToneProgram({}, Words({0x00000400})), "  .word  0x00000400");
}

// Random programs: half of the words built as instructions with random
// operands, the rest anything; random entries and tails.
TEST(ToneProgramSource, AssemblingADisassemblyGivesTheSameBytes) {
  std::mt19937 random(20261218);
  // n must not be 0, since it divides; callers pass length + 1 or length + 2 because length itself
  // can be 0. The cast is there because the generator's result type may be wider than 32 bits.
  auto below = [&](uint32_t n) { return static_cast<uint32_t>(random() % n); };
  const uint32_t operations[] = {0, 1, 2, 3, 4, 8, 5, 15};
  for (int round = 0; round < 2000; ++round) {
    std::vector<uint32_t> words;
    const uint32_t length = below(24);
    while (words.size() < length) {
      if (below(2) == 0) {
        words.push_back(static_cast<uint32_t>(random()));
        continue;
      }
      const uint32_t op = operations[below(8)];
      uint32_t w = op << 28 | below(below(4) == 0 ? 16 : 7) << 24;
      // Three in four destinations are drawn from 0 to length + 1, so labels are needed inside the
      // program, at times in the middle of an instruction, and just past its end. Operation 3
      // keeps its low 24 bits zero. For the others, the mask 0xE0FE0F clears bits 4 to 8 and 16 to
      // 20 half of the time.
      if (op == 2 || op == 4)
        w |= below(4) == 0 ? below(0x1000000) : below(length + 2);
      else if (op != 3)
        w |= below(0x1000000) & (below(2) == 0 ? 0xFFFFFF : 0xE0FE0F);
      words.push_back(w);
      // Up to two extra words are added whatever the instruction needs, so some instructions take
      // the next one as their operand or are cut short by the end of the code.
      for (uint32_t extra = below(3); extra > 0; --extra) words.push_back(below(2) == 0 ? below(8) : random());
    }
    std::vector<std::pair<uint32_t, uint32_t>> entries;
    for (uint32_t e = below(4); e > 0; --e)
      entries.push_back({below(2) == 0 ? below(0x4000) : static_cast<uint32_t>(random()),
                         below(3) == 0 ? static_cast<uint32_t>(random()) : below(length + 1)});
    std::vector<uint8_t> jump = Entries(entries);
    std::vector<uint8_t> code = Words(words);
    // One round in eight draws a jump tail of up to 7 bytes, and one in eight a code tail of up to
    // 3. That is one byte less than a whole entry and a whole word, so a tail cannot turn into
    // another one.
    for (uint32_t t = below(8) == 0 ? below(8) : 0; t > 0; --t) jump.push_back(static_cast<uint8_t>(random()));
    for (uint32_t t = below(8) == 0 ? below(4) : 0; t > 0; --t) code.push_back(static_cast<uint8_t>(random()));

    const std::string text = DisassembleToneProgram(jump, code);
    ToneProgramBytes back;
    try {
      back = AssembleToneProgram(text);
    } catch (const CompileError& error) {
      FAIL() << error.what() << " at line " << error.Line() << "\n" << text;
    }
    ASSERT_EQ(back.jump, jump) << text;
    ASSERT_EQ(back.code, code) << text;
    ASSERT_EQ(DisassembleToneProgram(back.jump, back.code), text);
  }
}

// The compiled leaves come as JUMP, then CODE. Neither keeps label names, so 'a' comes back as
// loc_0000.
TEST(ToneProgramSource, TheGroupCompilerGoesThroughTheToneModel) {
  const GroupCompiler* tones = FindGroupCompiler("tones");
  ASSERT_NE(tones, nullptr);
  EXPECT_EQ(GroupCompilerFor(snv::MakeChunkId("TOBI")), tones);
  std::vector<LeafBytes> leaves = tones->compile("entry H* a\na: end");
  ASSERT_EQ(leaves.size(), 2u);
  EXPECT_EQ(snv::ChunkIdText(leaves[0].id), "JUMP");
  EXPECT_EQ(snv::ChunkIdText(leaves[1].id), "CODE");
  EXPECT_EQ(leaves[1].bytes, Words({0x30000000}));
  EXPECT_EQ(tones->decompile(leaves), "entry H* loc_0000\n\nloc_0000:\n  end");
  EXPECT_EQ(tones->decompile({leaves[1]}), std::nullopt);  // the model needs both
}

}  // namespace
}  // namespace snvfont
