/*
 * Runs small hand-assembled tone programs on a ToneMachine and checks registers, flags, syllable
 * features, the listing text and the trace. The helpers build instruction words, Program
 * serialises them with a jump table into the bytes the machine reads, and a FeatureModel of three
 * syllables supplies the tone code, the tilde registers, the error flag and the features. The
 * machine starts at the jump table entry for the model's tone code, so a test sets that code
 * before it runs anything. Results that outlast a run are read from the model, the others from the
 * machine.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "engine/framework/ByteOrder.h"
#include "engine/framework/Trace.h"
#include "engine/prosody/FeatureModel.h"
#include "engine/prosody/ToneMachine.h"
#include "tests/prosody/CaseName.h"
#include "tests/prosody/Utterance.h"

namespace snv {
namespace {

using namespace tobi;
using prosodytest::CaseName;
using prosodytest::Utterance;

constexpr ToneCode HStar = 0x00A0;
constexpr ToneCode LStar = 0x0120;

// Operand descriptors and instruction words as the tables give them.
uint16_t D(int mode, int reg = 0, int feature = 0) { return Operand{mode, reg, feature, 0}.Descriptor(); }
// The helpers take the destination first, as the listing prints it, while MakeWord takes the
// source first; swapping the two here would reverse every move in the tests.
uint32_t Move(uint16_t destination, uint16_t source) { return MakeWord(OpMove, 0, source, destination); }
uint32_t Arith(int sub, uint16_t destination, uint16_t source) {
  return MakeWord(OpArithmetic, sub, source, destination);
}
uint32_t Jump(int condition, uint32_t target) { return MakeJump(OpJump, condition, target); }
uint32_t Call(int condition, uint32_t target) { return MakeJump(OpCall, condition, target); }
uint32_t Target(uint16_t at) { return MakeWord(OpTarget, 0, 0, at); }
constexpr uint32_t End = 0x30000000;
const uint16_t R0 = D(ModeRegister, 0), R1 = D(ModeRegister, 1), T8 = D(ModeTilde, 8), T9 = D(ModeTilde, 9);
// In a move or an arithmetic instruction this operand takes its value from the following code
// word, so Move(R0, Imm), 3 is one instruction of two words that sets r0 to 3.
const uint16_t Imm = D(ModeImmediate);

// Carries a signed value into a code word bit for bit: -1 becomes 0xFFFFFFFF and is read back as
// -1.
uint32_t W(int32_t value) { return static_cast<uint32_t>(value); }

struct Program {
  // Pairs of tone code and start point. The point counts words of the code, not bytes, as jump and
  // call targets do.
  std::vector<std::pair<int32_t, int32_t>> entries{{HStar, 0}};
  std::vector<uint32_t> words;

  std::vector<uint8_t> jump, code;
  // Rebuilds both byte buffers and returns pointers into them. The Program must therefore outlive
  // the ToneProgram and any machine that uses it, and a second call invalidates the pointers of
  // the first.
  ToneProgram Bytes() {
    jump.clear();
    code.clear();
    for (auto [tone, point] : entries) {
      // One jump table entry takes eight bytes, the tone code in the first four and the start
      // point in the last four.
      uint8_t e[8];
      StoreU32(e, static_cast<uint32_t>(tone));
      StoreU32(e + 4, static_cast<uint32_t>(point));
      jump.insert(jump.end(), e, e + 8);
    }
    for (uint32_t w : words) {
      uint8_t b[4];
      StoreU32(b, w);
      code.insert(code.end(), b, b + 4);
    }
    return ToneProgram{jump.data(), jump.size(), code.data(), code.size()};
  }
};

// Three syllables: 0 "h a" (segments 1-2), 1 "l o" (3-4), 2 "m i" (5-6).
class ToneMachineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Utterance u;
    u.Word("h a /l o /m i");
    const Stream& units = u.Units();
    model_.Build(units.Data(), units.Length(), nullptr);
    // The syllable table is derived from the segments, so it has to come after Build. The tests
    // rely on exactly three syllables, which makes 0 to 2 the valid syllable numbers.
    model_.BuildSyllableTable();
    ASSERT_EQ(model_.SyllableCount(), 3);
  }

  FeatureModel model_;
};

struct Feature {
  int syllable, index;
  int32_t value;
};

struct RunCase {
  const char* name;
  Program program;
  // Expected ~8 after the run. It starts at 7, so 7 here mostly means that no instruction reached
  // it.
  int32_t tilde8;
  int32_t r0;
  const char* flags;  // the set ones of "ZPN"
  // Expected error flag. It is set before the run, so true means either that the run failed or
  // that it never started and left the flag alone.
  bool error;
  std::vector<Feature> features;
};

void PrintTo(const RunCase& c, std::ostream* out) { *out << c.name; }

std::string Flags(const ToneMachine& m) {
  return std::string(m.Z() ? "Z" : "") + (m.P() ? "P" : "") + (m.N() ? "N" : "");
}

Program Words(std::vector<uint32_t> words) {
  Program p;
  p.words = std::move(words);
  return p;
}

std::vector<RunCase> AllRunCases() {
  // Tone LStar is not the one being run, and point 50 lies outside the four words, so neither of
  // the first two entries can be used.
  Program twoEntries = Words({Move(T8, Imm), 1, Move(T8, Imm), 2});
  twoEntries.entries = {{LStar, 0}, {HStar, 50}, {HStar, 2}, {HStar, 0}};
  // The only entry belongs to another tone, so nothing runs: ~8 keeps 7 and the error flag set
  // beforehand is not cleared.
  Program noEntry = Words({Move(T8, Imm), 1});
  noEntry.entries = {{LStar, 0}};
  // Extra words follow the order in which operands are fetched. A move reads the source word and
  // then the syllable, so W(-3), 2 stores -3 in syllable 2; arithmetic reads the destination's
  // syllable first, so 1, 4 adds 4 in syllable 1. Feature 3 counts the tone targets and features
  // 22 to 31 hold them, which is why an eleventh target raises the count to 11 but ends the run.
  // SubAndOrXor goes 12 - 5 = 7, 7 & 6 = 6, 6 | 9 = 15, 15 ^ 5 = 10.
  return {
      {"FirstEntryInsideCodeForTheTone", twoEntries, 2, 0, "P", false, {}},
      {"NoEntryForTheToneDoesNothing", noEntry, 7, 0, "", true, {}},
      {"MoveImmediateZeroSetsZ", Words({Move(R0, Imm), 0}), 7, 0, "Z", false, {}},
      {"MoveImmediateSevenSetsP", Words({Move(R0, Imm), 7}), 7, 7, "P", false, {}},
      {"MoveImmediateMinusOneSetsN", Words({Move(R0, Imm), W(-1)}), 7, -1, "N", false, {}},
      {"CmpThreeWithFiveSetsNAndWritesNothing", Words({Move(R0, Imm), 3, Arith(ArCmp, R0, Imm), 5}), 7, 3, "N",
       false, {}},
      {"JumpLtAfterCmpThreeFiveIsTaken",
       Words({Move(R0, Imm), 3, Arith(ArCmp, R0, Imm), 5, Jump(CondLT, 8), Move(T8, Imm), 1, End, Move(T8, Imm), 2}),
       2, 3, "P", false, {}},
      {"JumpGeAfterCmpThreeFiveIsNotTaken",
       Words({Move(R0, Imm), 3, Arith(ArCmp, R0, Imm), 5, Jump(CondGE, 8), Move(T8, Imm), 1, End, Move(T8, Imm), 2}),
       1, 3, "P", false, {}},
      {"ArithmeticWraps", Words({Move(R0, Imm), 0x7FFFFFFF, Arith(ArAdd, R0, Imm), 1}), 7, INT32_MIN, "N", false, {}},
      {"SubAndOrXor",
       Words({Move(R0, Imm), 12, Arith(ArSub, R0, Imm), 5, Arith(ArAnd, R0, Imm), 6, Arith(ArOr, R0, Imm), 9,
              Arith(ArXor, R0, Imm), 5}),
       7, 10, "P", false, {}},
      {"ArithmeticWithoutTextWritesNothing", Words({Move(R0, Imm), 5, Arith(9, R0, Imm), 5}), 7, 5, "Z", false, {}},
      {"EmptyOperandsReadZero", Words({Move(R0, Imm), 5, Move(R1, D(7)), Move(R0, D(ModeNone))}), 7, 0, "Z", false,
       {}},
      {"MoveToAFeatureTakesTheSourceWordFirst", Words({Move(D(ModeSyllable, 0, 10), Imm), W(-3), 2}), 7, 0, "N", false,
       {{2, 10, -3}}},
      {"ArithmeticOnAFeatureTakesItsSyllableFirst", Words({Arith(ArAdd, D(ModeSyllable, 0, 9), Imm), 1, 4}), 7, 0,
       "P", false, {{1, 9, 4}}},
      {"FeaturesOfSyllablesInRegisters",
       Words({Move(R1, Imm), 2, Move(D(ModeSyllableOfRegister, 1, 12), D(ModeSyllableOfTilde, 0, 4))}), 7, 0, "P",
       false, {{2, 12, 1}}},
      {"TargetInMode3TakesTheTargetWordThenTheSyllable", Words({Target(D(ModeSyllable, 0, 5)), 0x12345678, 1}), 7, 0,
       "", false, {{1, 3, 1}, {1, 22, 0x12345678}, {0, 3, 0}}},
      {"TargetsInModes4And5",
       Words({Move(R1, Imm), 2, Target(D(ModeSyllableOfRegister, 1)), 0x11, Target(D(ModeSyllableOfTilde, 0)), 0x22}),
       7, 0, "P", false, {{2, 22, 0x11}, {0, 22, 0x22}}},
      {"TargetsInModes0To2TakeOnlyTheirWord",
       Words({Target(Imm), Move(T8, Imm), Target(R0), 0x11, Target(T9), 0x12, Move(T8, Imm), 1}), 1, 0, "P", false,
       {{0, 3, 0}, {1, 3, 0}, {2, 3, 0}}},
      {"OutOfRangeSyllableStopsTheRun", Words({Move(D(ModeSyllable, 0, 0), Imm), 1, 9, Move(T8, Imm), 1}), 7, 0, "P",
       true, {}},
      {"ReadingOutOfRangeYieldsZero", Words({Move(T8, D(ModeSyllableOfTilde, 1, 4)), Move(T9, Imm), 1}), 0, 0, "Z",
       true, {}},
      {"AnEleventhTargetStopsTheRun",
       Words({Move(R0, Imm), 11, Target(D(ModeSyllable)), 5, 0, Arith(ArSub, R0, Imm), 1, Jump(CondNZ, 2),
              Move(T8, Imm), 1}),
       7, 1, "P", true, {{0, 3, 11}, {0, 31, 5}}},
      {"JumpOutsideEndsTheRun", Words({Jump(CondAlways, 0x100), Move(T8, Imm), 1}), 7, 0, "", false, {}},
      {"NeverTakenJumpOutsideAlsoEnds", Words({Jump(9, 0x100), Move(T8, Imm), 1}), 7, 0, "", false, {}},
      {"ConditionsAbove6AreNeverTrue", Words({Jump(7, 3), Move(T8, Imm), 1, Call(15, 0), End}), 1, 0, "P", false, {}},
      {"RunningOffTheEndEnds", Words({Move(T8, Imm), 1}), 1, 0, "P", false, {}},
      {"AMissingExtraWordEndsTheRun", Words({Move(T8, Imm), 1, Move(T9, Imm)}), 1, 0, "P", false, {}},
      {"EndWithAnEmptyStackEnds", Words({End, Move(T8, Imm), 1}), 7, 0, "", false, {}},
      {"OtherOperationsDoNothing", Words({0x50000000, 0x7FFFFFFF, 0x9ABCDEF0, 0xF0000000, Move(T8, Imm), 1}), 1, 0,
       "P", false, {}},
      {"CallAndEndReturn", Words({Call(CondAlways, 3), Move(T9, T8), End, Move(T8, Imm), 5, End}), 5, 0, "P", false,
       {}},
      {"TwentyFourNestedCallsEndTheRun", Words({Arith(ArAdd, T8, Imm), 1, Call(CondAlways, 0)}), 7 + 24, 0, "P",
       false, {}},
      {"TwentyThreeNestedCallsReturn",
       Words({Arith(ArAdd, T8, Imm), 1, Arith(ArCmp, T8, Imm), 7 + 24, Call(CondLT, 0), Arith(ArAdd, T9, Imm), 1,
              End}),
       7 + 24, 0, "P", false, {}},
  };
}

class RunCases : public ToneMachineTest, public ::testing::WithParamInterface<RunCase> {};

TEST_P(RunCases, Run) {
  // A copy is needed because Bytes() fills buffers inside the Program and the parameter is const.
  // The copy also has to live until the machine has finished.
  RunCase c = GetParam();
  // ~0 = 0 names a valid syllable and ~1 = 5 one beyond the three, so cases can reach both through
  // a tilde register. The rest hold 7, which makes an untouched register visible.
  for (int32_t& r : model_.tildeRegisters) r = 7;
  model_.tildeRegisters[0] = 0;
  model_.tildeRegisters[1] = 5;
  model_.errorFlag = true;  // a run clears it
  model_.toneCode = HStar;
  const ToneProgram program = c.program.Bytes();
  ToneMachine machine(program, model_);
  machine.Run();
  EXPECT_EQ(model_.tildeRegisters[8], c.tilde8);
  EXPECT_EQ(machine.Register(0), c.r0);
  EXPECT_EQ(Flags(machine), c.flags);
  EXPECT_EQ(model_.errorFlag, c.error);
  for (const Feature& f : c.features)
    EXPECT_EQ(model_.GetSyllableFeature(f.syllable, f.index), f.value) << "(" << f.syllable << ")." << f.index;
}

INSTANTIATE_TEST_SUITE_P(Cases, RunCases, ::testing::ValuesIn(AllRunCases()), CaseName());

TEST_F(ToneMachineTest, ReturnsFromTwentyThreeNestedCallsAndEndsAtTwentyFour) {
  model_.toneCode = HStar;
  // The body runs until ~8 reaches 23, then each pass adds 1 to ~9 on its way out through End. The
  // outermost pass counts as well, so ~9 also ends at 23, and the last End finds an empty stack
  // and finishes the run.
  Program deep = Words({Arith(ArAdd, T8, Imm), 1, Arith(ArCmp, T8, Imm), 23, Call(CondLT, 0), Arith(ArAdd, T9, Imm),
                        1, End});
  const ToneProgram program = deep.Bytes();
  ToneMachine returning(program, model_);
  returning.Run();
  EXPECT_EQ(model_.tildeRegisters[8], 23);
  EXPECT_EQ(model_.tildeRegisters[9], 23);  // every level came back
  EXPECT_EQ(returning.StackDepth(), 0);

  // The program calls itself without end. The 24th call stops the run and leaves its 24 levels on
  // the stack, so the depth can be read afterwards.
  Program endless = Words({Call(CondAlways, 0)});
  const ToneProgram recursion = endless.Bytes();
  ToneMachine ending(recursion, model_);
  ending.Run();
  EXPECT_EQ(ending.StackDepth(), 24);
}

TEST_F(ToneMachineTest, AProgramThatNeverEndsIsStopped) {
  model_.toneCode = HStar;
  // Each pass takes two steps, the addition and the jump; the immediate word is not a step of its
  // own. When the limit stops the loop, ~8 has therefore counted half of MaxSteps.
  Program loop = Words({Arith(ArAdd, T8, Imm), 1, Jump(CondAlways, 0)});
  const ToneProgram program = loop.Bytes();
  model_.tildeRegisters[8] = 0;
  ToneMachine machine(program, model_);
  machine.Run();
  EXPECT_EQ(machine.Steps(), ToneMachine::MaxSteps);
  EXPECT_EQ(model_.tildeRegisters[8], static_cast<int32_t>(ToneMachine::MaxSteps / 2));

  // A long loop that does end must not hit the limit. Its 100000 passes of three instructions take
  // 300000 steps, so MaxSteps cannot be lowered below that without failing here.
  Program counting = Words({Arith(ArAdd, T8, Imm), 1, Arith(ArCmp, T8, Imm), 100000, Jump(CondLT, 0)});
  const ToneProgram finite = counting.Bytes();
  model_.tildeRegisters[8] = 0;
  ToneMachine(finite, model_).Run();
  EXPECT_EQ(model_.tildeRegisters[8], 100000);
}

TEST_F(ToneMachineTest, TildeRegisters8To15OutliveARunAndR0To15DoNot) {
  // The H* run starts at word 0, sets ~8 = 5 and r0 = 9 and stops at End. The L* run starts at
  // word 5, raises ~8 to 6 and copies r0 to ~9, which gives 0 because r0 belongs to the machine
  // while the tilde registers belong to the model.
  Program p = Words({Move(T8, Imm), 5, Move(R0, Imm), 9, End, Arith(ArAdd, T8, Imm), 1, Move(T9, R0)});
  p.entries = {{HStar, 0}, {LStar, 5}};
  const ToneProgram program = p.Bytes();
  model_.toneCode = HStar;
  ToneMachine(program, model_).Run();
  model_.toneCode = LStar;
  ToneMachine(program, model_).Run();
  EXPECT_EQ(model_.tildeRegisters[8], 6);
  EXPECT_EQ(model_.tildeRegisters[9], 0);
}

struct ConditionCase {
  const char* name;
  int condition;
  int32_t destination, source;  // cmp destination,source
  bool taken;
};

void PrintTo(const ConditionCase& c, std::ostream* out) { *out << c.name; }

class Conditions : public ToneMachineTest, public ::testing::WithParamInterface<ConditionCase> {};

TEST_P(Conditions, JumpAndCall) {
  const ConditionCase& c = GetParam();
  model_.toneCode = HStar;
  for (int operation : {OpJump, OpCall}) {
    model_.tildeRegisters[8] = 0;
    // The jump or call sits at word 4 and leads to word 8, which sets ~8 to 2; if it is not taken,
    // word 5 sets 1 and End stops the run. A taken call finishes by running off the end of the
    // code, which ends the run without returning; a return to word 5 would overwrite the 2 with 1.
    Program p = Words({Move(R0, Imm), W(c.destination), Arith(ArCmp, R0, Imm), W(c.source),
                       MakeJump(operation, c.condition, 8), Move(T8, Imm), 1, End, Move(T8, Imm), 2});
    const ToneProgram program = p.Bytes();
    ToneMachine(program, model_).Run();
    EXPECT_EQ(model_.tildeRegisters[8], c.taken ? 2 : 1) << (operation == OpJump ? "jump" : "call");
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, Conditions,
                         ::testing::Values(ConditionCase{"AlwaysOnLess", CondAlways, 3, 5, true},
                                           ConditionCase{"ZOnEqual", CondZ, 5, 5, true},
                                           ConditionCase{"ZOnLess", CondZ, 3, 5, false},
                                           ConditionCase{"NzOnGreater", CondNZ, 7, 5, true},
                                           ConditionCase{"NzOnEqual", CondNZ, 5, 5, false},
                                           ConditionCase{"LtOnLess", CondLT, 3, 5, true},
                                           ConditionCase{"LtOnEqual", CondLT, 5, 5, false},
                                           ConditionCase{"LeOnEqual", CondLE, 5, 5, true},
                                           ConditionCase{"LeOnGreater", CondLE, 7, 5, false},
                                           ConditionCase{"GtOnGreater", CondGT, 7, 5, true},
                                           ConditionCase{"GtOnEqual", CondGT, 5, 5, false},
                                           ConditionCase{"GeOnEqual", CondGE, 5, 5, true},
                                           ConditionCase{"GeOnLess", CondGE, 3, 5, false},
                                           ConditionCase{"SevenIsNever", 7, 5, 5, false},
                                           ConditionCase{"FifteenIsNever", 15, 3, 5, false}),
                         CaseName());

// ---- Listing lines ----------------------------------------------------------

struct ListingCase {
  const char* name;
  std::vector<uint32_t> words;  // listed from word 4 on, after the prelude
  std::string line;
  // Number of the word after the instruction and its extra words: 6 for a single word, 7 with one
  // extra word, 8 with two.
  uint32_t next;
};

void PrintTo(const ListingCase& c, std::ostream* out) { *out << c.name; }

// The prelude leaves r1 = 4 and r2 = 1; ~1 = 2 and ~5 = 7 are preset.
// Syllable 2 ends at segment 6, syllable 1 begins at segment 3.
std::vector<ListingCase> AllListingCases() {
  // The instruction text is filled with blanks up to a fixed column where the semicolon stands. A
  // text of n characters is followed by pad.substr(n), so the 12 characters of "move   r0,#3" take
  // pad.substr(12); a text longer than the column gets the semicolon directly.
  const std::string pad = "                              ";
  // The part after the semicolon gives operand values: a move shows only its source, arithmetic
  // shows destination and source. An immediate source has no value text there, which leaves the
  // blank at the end of ";r1=4 ".
  return {
      {"MoveImmediate", {Move(R0, Imm), 3}, "move   r0,#3" + pad.substr(12) + ";", 7},
      {"MoveTildeRegister", {Move(D(ModeTilde, 2), D(ModeTilde, 5))}, "move   ~2,~5" + pad.substr(12) + ";~5=7", 6},
      {"AddShowsDestinationAndSource", {Arith(ArAdd, R1, D(ModeTilde, 5))}, "add    r1,~5" + pad.substr(12) + ";r1=4 ~5=7",
       6},
      {"CmpOfAFeatureOfSyllableTilde", {Arith(ArCmp, D(ModeSyllableOfTilde, 1, 5), Imm), 0},
       "cmp    (~1).5,#0" + pad.substr(16) + ";~1=2 (~1).5=6 ", 7},
      {"SubOfTwoFeatures", {Arith(ArSub, D(ModeSyllableOfRegister, 2, 4), D(ModeSyllable, 0, 4)), 1},
       "sub    (r2).4,(1).4" + pad.substr(19) + ";r2=1 (r2).4=3 (1).4=3", 7},
      {"AndOrXor", {Arith(ArAnd, R0, R1), Arith(ArOr, R0, R1), Arith(ArXor, R1, R0)},
       "and    r0,r1" + pad.substr(12) + ";r0=0 r1=4", 6},
      {"JumpWithCondition", {Jump(CondLT, 0x10)}, "jump   lt,0x000010" + pad.substr(18) + ";", 6},
      {"CallAlways", {Call(CondAlways, 0xABCDEF)}, "call   0xabcdef" + pad.substr(15) + ";", 6},
      {"CallGe", {Call(CondGE, 2)}, "call   ge,0x000002" + pad.substr(18) + ";", 6},
      {"End", {End}, "end" + pad.substr(3) + ";", 6},
      {"TargetInMode3", {Target(D(ModeSyllable)), 0x10000000, 2}, "target (2).0,0x10000000" + pad.substr(23) + ";(2).0=0",
       8},
      {"TargetInMode4", {Target(D(ModeSyllableOfTilde, 1, 3)), 0x2345}, "target (~1).3,0x00002345" + pad.substr(24) + ";~1=2 (~1).3=0",
       7},
      {"TargetInMode0HasNoImmediate", {Target(Imm), 0x1}, "target #,0x00000001" + pad.substr(19) + ";", 7},
      {"EmptyOperand", {Move(D(ModeNone), R1)}, "move   ,r1" + pad.substr(10) + ";r1=4", 6},
      {"WordsWithoutText", {0x50000000}, pad + ";", 6},
      {"ArithmeticWithoutTextShowsItsOperands", {Arith(7, R1, Imm), 9}, pad + ";r1=4 ", 7},
      {"NeverJumpHasNoText", {Jump(9, 1)}, pad + ";", 6},
      {"ALongLineIsNotPadded", {Move(D(ModeSyllable, 0, 31), Imm), W(INT32_MIN), W(INT32_MIN)},
       "move   (-2147483648).31,#-2147483648;", 8},
      {"AMissingExtraWordListsAsZero", {Move(T8, Imm)}, "move   ~8,#0" + pad.substr(12) + ";", 6},
  };
}

class ListingLines : public ToneMachineTest, public ::testing::WithParamInterface<ListingCase> {};

TEST_P(ListingLines, Line) {
  const ListingCase& c = GetParam();
  // The prelude fills words 0 to 4, so the first word of the case is word 5. Its End keeps the
  // case's words from being executed; they are only listed, with the register values the prelude
  // left behind.
  std::vector<uint32_t> words{Move(R1, Imm), 4, Move(D(ModeRegister, 2), Imm), 1, End};
  for (uint32_t w : c.words) words.push_back(w);
  Program p = Words(words);
  const ToneProgram program = p.Bytes();
  model_.toneCode = HStar;
  model_.tildeRegisters[1] = 2;
  model_.tildeRegisters[5] = 7;
  ToneMachine machine(program, model_);
  machine.Run();
  // Cleared after the run, so that the check at the end sees only what the listing itself does to
  // the flag.
  model_.errorFlag = false;
  uint32_t next = 0;
  EXPECT_EQ(machine.ListingLine(5, &next), c.line);
  EXPECT_EQ(next, c.next);
  EXPECT_FALSE(model_.errorFlag);
}

INSTANTIATE_TEST_SUITE_P(Cases, ListingLines, ::testing::ValuesIn(AllListingCases()), CaseName());

TEST_F(ToneMachineTest, ListingOutsideTheCodeIsEmptyAndReadingValuesSetsNoError) {
  Program p = Words({Move(T8, D(ModeSyllable, 0, 2)), 99});
  const ToneProgram program = p.Bytes();
  ToneMachine machine(program, model_);
  uint32_t next = 0;
  // The code has two words, so word 2 is just past the end: the line is empty and next is the
  // number that was asked for. The machine has not been run, which listing does not require.
  EXPECT_EQ(machine.ListingLine(2, &next), "");
  EXPECT_EQ(next, 2u);
  // Syllable 99 does not exist. During a run this would raise the error flag; the listing shows
  // the value as 0 and leaves the flag alone.
  EXPECT_EQ(machine.ListingLine(0, &next), "move   ~8,(99).2              ;(99).2=0");
  EXPECT_FALSE(model_.errorFlag);
}

TEST_F(ToneMachineTest, RunsAreTracedLineByLineAtTheFullLevel) {
  Program p = Words({Move(T8, Imm), 3, Arith(ArAdd, T8, Imm), 1, End});
  const ToneProgram program = p.Bytes();
  model_.toneCode = HStar;
  model_.tildeRegisters[8] = 0;
  // At this level the same run must leave the trace empty; only the full level below writes lines.
  TraceStartInMemory(TraceLevelInternals);
  ToneMachine(program, model_).Run();
  EXPECT_EQ(TraceTake(), "");
  TraceStartInMemory(TraceLevelFull);
  ToneMachine(program, model_).Run();
  const std::string trace = TraceTake();
  TraceStop();
  // Each line is written before its instruction takes effect, so the addition shows ~8=3 and not
  // 4. The first run left ~8 at 4, but the opening move sets it again, so the text does not depend
  // on that run.
  EXPECT_EQ(trace,
            "\t\ttone H* (0x00A0) from 0x000000\n"
            "\t\t\t000000 move   ~8,#3                  ;\n"
            "\t\t\t000002 add    ~8,#1                  ;~8=3 \n"
            "\t\t\t000004 end                           ;\n");
}

}  // namespace
}  // namespace snv
