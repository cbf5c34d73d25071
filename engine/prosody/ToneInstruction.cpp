/*
 * Decodes tone program words into Instruction values and turns those into listing text.
 * DecodeInstruction reads one word and the extra words its operands take, and leaves the following
 * position in next, so a caller can step through CODE. InstructionText first asks HasText, then
 * joins the mnemonic, condition and operand texts.
 */
#include "engine/prosody/ToneInstruction.h"

#include <cstdio>

#include "engine/framework/ByteOrder.h"

namespace snv::tobi {

namespace {

// Indexed by the Arithmetic and Condition values, so the order must follow those enums.
constexpr const char* ArithmeticTexts[] = {"cmp    ", "add    ", "sub    ", "and    ", "or     ", "xor    "};
constexpr const char* ConditionTexts[] = {"", "z,", "nz,", "lt,", "le,", "gt,", "ge,"};

std::string Hex(uint32_t value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%0*x", digits, value);
  return text;
}

}  // namespace

// Guards InstructionText: wherever this is true, the mnemonic and condition lookups return a
// string and not nullptr.
bool Instruction::HasText() const {
  switch (operation) {
    case OpMove:
    case OpEnd:
    case OpTarget: return true;
    case OpArithmetic: return sub <= ArXor;
    case OpJump:
    case OpCall: return sub < CondCount;
    default: return false;
  }
}

Instruction DecodeInstruction(const uint8_t* code, uint32_t words, uint32_t position) {
  Instruction in;
  // Past the end, next does not advance and the zero word reads as a move, so callers must look at
  // complete first.
  if (position >= words) {
    in.complete = false;
    in.next = position;
    return in;
  }
  in.word = LoadU32(code + size_t{position} * 4);
  in.operation = OperationOf(in.word);
  in.sub = SubOf(in.word);
  uint32_t at = position + 1;
  // A missing extra word reads as 0 and leaves the position alone, so next never exceeds words.
  auto take = [&](uint32_t& value) {
    if (at < words) {
      value = LoadU32(code + size_t{at} * 4);
      ++at;
    } else {
      value = 0;
      in.complete = false;
    }
  };
  auto takeExtra = [&](Operand& operand) {
    uint32_t value = 0;
    take(value);
    operand.extra = static_cast<int32_t>(value);
  };
  // The order of the takes decides which operand gets which word. For example, 0x00000400 followed
  // by 3 at position 5 is a move with source mode 0 and destination mode 2, register 0: "move
  // r0,#3", with next = 7.
  switch (in.operation) {
    case OpMove:
      in.source = Operand::Decode(SourceOf(in.word));
      in.destination = Operand::Decode(DestinationOf(in.word));
      if (TakesExtraWord(in.source.mode)) takeExtra(in.source);
      if (TakesExtraWord(in.destination.mode)) takeExtra(in.destination);
      break;
    case OpArithmetic:
      in.source = Operand::Decode(SourceOf(in.word));
      in.destination = Operand::Decode(DestinationOf(in.word));
      if (TakesExtraWord(in.destination.mode)) takeExtra(in.destination);
      if (TakesExtraWord(in.source.mode)) takeExtra(in.source);
      break;
    case OpTarget:
      in.destination = Operand::Decode(DestinationOf(in.word));
      take(in.toneTarget);
      if (in.destination.mode == ModeSyllable) takeExtra(in.destination);
      break;
    default: break;
  }
  in.next = at;
  return in;
}

const char* MnemonicText(int operation, int sub) {
  switch (operation) {
    case OpMove: return "move   ";
    case OpArithmetic: return sub <= ArXor ? ArithmeticTexts[sub] : nullptr;
    case OpJump: return "jump   ";
    case OpEnd: return "end";
    case OpCall: return "call   ";
    case OpTarget: return "target ";
    default: return nullptr;
  }
}

const char* ConditionText(int condition) {
  return condition >= 0 && condition < CondCount ? ConditionTexts[condition] : nullptr;
}

// Without withExtra an immediate shows as a bare "#", while mode 3 shows its syllable number
// either way.
std::string OperandText(const Operand& operand, bool withExtra) {
  const std::string n = std::to_string(operand.reg);
  const std::string f = std::to_string(operand.feature);
  switch (operand.mode) {
    case ModeImmediate: return withExtra ? "#" + std::to_string(operand.extra) : "#";
    case ModeTilde: return "~" + n;
    case ModeRegister: return "r" + n;
    case ModeSyllable: return "(" + std::to_string(operand.extra) + ")." + f;
    case ModeSyllableOfTilde: return "(~" + n + ")." + f;
    case ModeSyllableOfRegister: return "(r" + n + ")." + f;
    default: return "";
  }
}

// The destination is written first, whatever order the extra words were read in. A target passes
// withExtra only for mode 3, the one mode for which decoding takes an operand word there.
std::string InstructionText(const Instruction& in) {
  if (!in.HasText()) return "";
  const std::string mnemonic = MnemonicText(in.operation, in.sub);
  switch (in.operation) {
    case OpMove:
    case OpArithmetic:
      return mnemonic + OperandText(in.destination, true) + "," + OperandText(in.source, true);
    case OpJump:
    case OpCall: return mnemonic + ConditionText(in.sub) + Hex(TargetOf(in.word), 6);
    case OpTarget:
      return mnemonic + OperandText(in.destination, in.destination.mode == ModeSyllable) + "," + Hex(in.toneTarget, 8);
    default: return mnemonic;  // end
  }
}

}  // namespace snv::tobi
