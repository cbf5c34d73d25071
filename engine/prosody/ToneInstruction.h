#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The instructions of the tone programs: 32-bit words in CODE, each
// followed by the extra words its operands take.
//
//   bits 28-31 operation   0 move, 1 arithmetic, 2 jump, 3 end, 4 call, 8 target
//   bits 24-27 sub-operation (arithmetic) or condition (jump, call)
//   bits 12-23 source operand descriptor
//   bits 0-11  destination operand descriptor
//   bits 0-23  target word index (jump, call)
//
// An operand descriptor: bits 9-11 mode, 5-8 register n, 0-4 feature f.
//   0 "#v"      the extra word                1 extra word
//   1 "~n"      register ~n (held by the tone view)
//   2 "rn"      register rn (cleared per run)
//   3 "(s).f"   feature f of syllable s        1 extra word: s
//   4 "(~n).f"  feature f of syllable ~n
//   5 "(rn).f"  feature f of syllable rn
//   6, 7        nothing

namespace snv::tobi {

enum Operation : int { OpMove = 0, OpArithmetic = 1, OpJump = 2, OpEnd = 3, OpCall = 4, OpTarget = 8 };
enum Arithmetic : int { ArCmp = 0, ArAdd = 1, ArSub = 2, ArAnd = 3, ArOr = 4, ArXor = 5 };
enum Mode : int {
  ModeImmediate = 0,
  ModeTilde = 1,
  ModeRegister = 2,
  ModeSyllable = 3,
  ModeSyllableOfTilde = 4,
  ModeSyllableOfRegister = 5,
  ModeNone = 6,
};
enum Condition : int { CondAlways = 0, CondZ, CondNZ, CondLT, CondLE, CondGT, CondGE, CondCount };

inline constexpr int RegisterCount = 16;
inline constexpr int ReturnStackSize = 24;
inline constexpr uint32_t MaxTarget = 0xFFFFFF;

inline constexpr int OperationOf(uint32_t word) { return static_cast<int>(word >> 28); }
inline constexpr int SubOf(uint32_t word) { return static_cast<int>((word >> 24) & 0xF); }
inline constexpr uint16_t SourceOf(uint32_t word) { return static_cast<uint16_t>((word >> 12) & 0xFFF); }
inline constexpr uint16_t DestinationOf(uint32_t word) { return static_cast<uint16_t>(word & 0xFFF); }
inline constexpr uint32_t TargetOf(uint32_t word) { return word & MaxTarget; }

inline constexpr uint32_t MakeWord(int operation, int sub, uint16_t source, uint16_t destination) {
  return static_cast<uint32_t>(operation & 0xF) << 28 | static_cast<uint32_t>(sub & 0xF) << 24 |
         static_cast<uint32_t>(source & 0xFFF) << 12 | (destination & 0xFFFu);
}
inline constexpr uint32_t MakeJump(int operation, int condition, uint32_t target) {
  return static_cast<uint32_t>(operation & 0xF) << 28 | static_cast<uint32_t>(condition & 0xF) << 24 |
         (target & MaxTarget);
}

// One operand as decoded from its descriptor, with its extra word.
struct Operand {
  int mode = ModeNone;
  int reg = 0;
  int feature = 0;
  int32_t extra = 0;  // the immediate or the syllable number of mode 3

  static Operand Decode(uint16_t descriptor) {
    return Operand{(descriptor >> 9) & 7, (descriptor >> 5) & 0xF, descriptor & 0x1F, 0};
  }
  uint16_t Descriptor() const { return static_cast<uint16_t>((mode & 7) << 9 | (reg & 0xF) << 5 | (feature & 0x1F)); }
};

// Whether a move or arithmetic operand in this mode takes an extra word.
inline constexpr bool TakesExtraWord(int mode) { return mode == ModeImmediate || mode == ModeSyllable; }

// One instruction at a position of CODE, with its extra words in the order
// execution takes them: a move's source before its destination, an
// arithmetic's destination before its source, a target's tone target
// before the syllable number of mode 3.
struct Instruction {
  uint32_t word = 0;
  int operation = 0;
  int sub = 0;
  Operand destination;
  Operand source;
  uint32_t toneTarget = 0;  // the word after a target instruction
  uint32_t next = 0;        // the position after the extra words
  bool complete = true;     // false when the extra words run past CODE

  bool HasOperands() const { return operation == OpMove || operation == OpArithmetic; }
  bool HasText() const;
};

Instruction DecodeInstruction(const uint8_t* code, uint32_t words, uint32_t position);

// The instruction's text as listings show it: "move   r0,#3",
// "jump   lt,0x000010", "target (~0).0,0x10000000"; empty for words
// without a text.
std::string InstructionText(const Instruction& instruction);

// The parts of that text, for tools that write jump targets by name.
const char* MnemonicText(int operation, int sub);  // "move   ", ... ; nullptr without one
const char* ConditionText(int condition);          // "", "z,", ... ; nullptr for 7-15
std::string OperandText(const Operand& operand, bool withExtra);

}  // namespace snv::tobi
