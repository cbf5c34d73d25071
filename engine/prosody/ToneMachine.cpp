/*
 * Interprets a tone program for the tone code held by the view: the jump table gives the first
 * word, then instructions are decoded and executed one by one until a condition ends the run.
 * Operands pass through Read and Write, which hide whether a value lives in a machine register, a
 * view register or a syllable feature. Moves and arithmetic set the flags that conditional jumps
 * and calls test. What a run leaves for later stages is its changes to the view; the machine's own
 * state is reset by the next run that finds an entry.
 */
#include "engine/prosody/ToneMachine.h"

#include <limits>

#include "engine/framework/ByteOrder.h"
#include "engine/framework/Trace.h"

namespace snv {

using namespace tobi;

namespace {

constexpr size_t ListingTextWidth = 30;

// Works on unsigned values so that overflow wraps instead of being undefined: 2147483647 + 1 gives
// -2147483648. An unknown sub code yields 0.
int32_t Compute(int sub, int32_t destination, int32_t source) {
  const auto a = static_cast<uint32_t>(destination);
  const auto b = static_cast<uint32_t>(source);
  switch (sub) {
    case ArCmp:
    case ArSub: return static_cast<int32_t>(a - b);
    case ArAdd: return static_cast<int32_t>(a + b);
    case ArAnd: return static_cast<int32_t>(a & b);
    case ArOr: return static_cast<int32_t>(a | b);
    case ArXor: return static_cast<int32_t>(a ^ b);
    default: return 0;
  }
}

}  // namespace

uint32_t ToneProgram::WordCount() const {
  const size_t words = code != nullptr ? codeBytes / 4 : 0;
  return words > std::numeric_limits<uint32_t>::max() ? std::numeric_limits<uint32_t>::max()
                                                      : static_cast<uint32_t>(words);
}

// Does no bounds check: k must be below EntryCount() and jump not null. Entry 1, for example, has
// its tone code at byte 8 and its entry point at byte 12.
int32_t ToneProgram::EntryTone(size_t k) const { return static_cast<int32_t>(LoadU32(jump + k * 8)); }

int32_t ToneProgram::EntryPoint(size_t k) const { return static_cast<int32_t>(LoadU32(jump + k * 8 + 4)); }

int64_t ToneProgram::FindEntry(ToneCode tone) const {
  const uint32_t words = WordCount();
  for (size_t k = 0; jump != nullptr && k < EntryCount(); ++k) {
    const int32_t entry = EntryPoint(k);
    // An entry with a matching tone but a start outside CODE is passed over, so a later duplicate
    // can still serve. With 10 words, 9 is the last valid entry point.
    if (EntryTone(k) == tone && entry >= 0 && static_cast<uint32_t>(entry) < words) return entry;
  }
  return -1;
}

void ToneMachine::Run() {
  words_ = program_.WordCount();
  const int64_t entry = program_.FindEntry(view_.toneCode);
  // Leaves before the reset, so a tone without an entry keeps the registers, flags and error flag
  // of the run before.
  if (entry < 0) return;
  for (int32_t& r : registers_) r = 0;
  z_ = p_ = n_ = false;
  view_.errorFlag = false;
  pc_ = static_cast<uint32_t>(entry);
  depth_ = 0;
  steps_ = 0;

  const bool trace = TraceOn();
  if (trace)
    Trace(TraceModules, TraceLevelFull, "\t\t", "tone %s (0x%04X) from 0x%06x\n", ToneCodeText(view_.toneCode).c_str(),
          view_.toneCode, pc_);
  while (!view_.errorFlag && pc_ < words_ && steps_ < MaxSteps) {
    ++steps_;
    if (trace) {
      uint32_t next = 0;
      // The line is built before Step, so it shows the values the instruction is about to read,
      // not its results.
      const std::string line = ListingLine(pc_, &next);
      Trace(TraceModules, TraceLevelFull, "\t\t\t", "%06x %s\n", pc_, line.c_str());
    }
    if (!Step()) break;
  }
}

// Executes the instruction at pc; false when the run ends with it.
bool ToneMachine::Step() {
  const Instruction in = DecodeInstruction(program_.code, words_, pc_);
  if (!in.complete) return false;  // its extra words would lie beyond CODE
  // Advanced before execution: an untaken jump simply falls through, and a call pushes the
  // position after its own extra words.
  pc_ = in.next;
  switch (in.operation) {
    case OpMove: {
      const int32_t v = Read(in.source);
      Write(in.destination, v);
      SetFlags(v);
      return true;
    }
    case OpArithmetic: {
      const int32_t destination = Read(in.destination);
      const int32_t source = Read(in.source);
      const int32_t v = Compute(in.sub, destination, source);
      // Other sub codes leave the destination alone and reach only the flags.
      if (in.sub >= ArAdd && in.sub <= ArXor) Write(in.destination, v);
      SetFlags(v);
      return true;
    }
    case OpJump: {
      const uint32_t target = TargetOf(in.word);
      // Checked before the condition, so a target outside CODE ends the run even when the jump
      // would not be taken.
      if (target >= words_) return false;
      if (Holds(in.sub)) pc_ = target;
      return true;
    }
    case OpEnd:
      // Doubles as the return: it ends the run only when no call is open.
      if (depth_ == 0) return false;
      pc_ = stack_[--depth_];
      return true;
    case OpCall: {
      const uint32_t target = TargetOf(in.word);
      if (target >= words_) return false;
      if (!Holds(in.sub)) return true;
      stack_[depth_++] = pc_;
      pc_ = target;
      // The call that fills the last slot ends the run, so a later push can't go past the array.
      // With depth_ at ReturnStackSize - 1, the push raises it to ReturnStackSize and this returns
      // false.
      return depth_ < ReturnStackSize;
    }
    // The three syllable modes differ only in where the syllable number comes from: the
    // instruction, a view register or a machine register. Other modes attach nothing, and the
    // flags stay as they were.
    case OpTarget: {
      const Operand& at = in.destination;
      if (at.mode == ModeSyllable)
        view_.AddToneTarget(at.extra, in.toneTarget);
      else if (at.mode == ModeSyllableOfTilde)
        view_.AddToneTarget(view_.tildeRegisters[at.reg], in.toneTarget);
      else if (at.mode == ModeSyllableOfRegister)
        view_.AddToneTarget(registers_[at.reg], in.toneTarget);
      return true;
    }
    default: return true;
  }
}

int32_t ToneMachine::Read(const Operand& operand) {
  switch (operand.mode) {
    case ModeImmediate: return operand.extra;
    case ModeTilde: return view_.tildeRegisters[operand.reg];
    case ModeRegister: return registers_[operand.reg];
    case ModeSyllable: return view_.GetSyllableFeature(operand.extra, operand.feature);
    case ModeSyllableOfTilde: return view_.GetSyllableFeature(view_.tildeRegisters[operand.reg], operand.feature);
    case ModeSyllableOfRegister: return view_.GetSyllableFeature(registers_[operand.reg], operand.feature);
    default: return 0;
  }
}

void ToneMachine::Write(const Operand& operand, int32_t value) {
  switch (operand.mode) {
    case ModeTilde: view_.tildeRegisters[operand.reg] = value; break;
    case ModeRegister: registers_[operand.reg] = value; break;
    case ModeSyllable: view_.SetSyllableFeature(operand.extra, operand.feature, value); break;
    case ModeSyllableOfTilde:
      view_.SetSyllableFeature(view_.tildeRegisters[operand.reg], operand.feature, value);
      break;
    case ModeSyllableOfRegister: view_.SetSyllableFeature(registers_[operand.reg], operand.feature, value); break;
    default: break;  // an immediate or no operand: nothing
  }
}

// Leaves exactly one flag set. Before the first call in a run all three are false, and then only
// CondAlways and CondNZ hold.
void ToneMachine::SetFlags(int32_t value) {
  z_ = value == 0;
  p_ = value > 0;
  n_ = value < 0;
}

bool ToneMachine::Holds(int condition) const {
  switch (condition) {
    case CondAlways: return true;
    case CondZ: return z_;
    case CondNZ: return !z_;
    case CondLT: return n_;
    case CondLE: return z_ || n_;
    case CondGT: return p_;
    case CondGE: return z_ || p_;
    default: return false;
  }
}

// For an indirect syllable it shows both the register and the feature reached through it, as in
// "~3=7 (~3).2=5": register 3 holds syllable 7, whose feature 2 is 5.
std::string ToneMachine::ValueText(const Operand& operand) {
  const std::string n = std::to_string(operand.reg);
  const std::string f = std::to_string(operand.feature);
  auto feature = [&](int32_t syllable) { return std::to_string(view_.GetSyllableFeature(syllable, operand.feature)); };
  switch (operand.mode) {
    case ModeTilde: return "~" + n + "=" + std::to_string(view_.tildeRegisters[operand.reg]);
    case ModeRegister: return "r" + n + "=" + std::to_string(registers_[operand.reg]);
    case ModeSyllable: return "(" + std::to_string(operand.extra) + ")." + f + "=" + feature(operand.extra);
    case ModeSyllableOfTilde: {
      const int32_t s = view_.tildeRegisters[operand.reg];
      return "~" + n + "=" + std::to_string(s) + " (~" + n + ")." + f + "=" + feature(s);
    }
    case ModeSyllableOfRegister: {
      const int32_t s = registers_[operand.reg];
      return "r" + n + "=" + std::to_string(s) + " (r" + n + ")." + f + "=" + feature(s);
    }
    default: return "";  // immediates show no value
  }
}

std::string ToneMachine::ListingLine(uint32_t position, uint32_t* next) {
  // Set here too, so that a listing can be made without a run before it.
  words_ = program_.WordCount();
  if (position >= words_) {
    // At the end of CODE the position does not advance, so a loop over a listing must stop by the
    // word count, not wait for a change in next.
    if (next != nullptr) *next = position;
    return "";
  }
  const Instruction in = DecodeInstruction(program_.code, words_, position);
  if (next != nullptr) *next = in.next;
  std::string line = InstructionText(in);
  if (line.size() < ListingTextWidth) line.resize(ListingTextWidth, ' ');
  line += ";";
  // Reading the values for a listing must not stop the run.
  const bool error = view_.errorFlag;
  if (in.operation == OpMove)
    line += ValueText(in.source);
  else if (in.operation == OpArithmetic)
    line += ValueText(in.destination) + " " + ValueText(in.source);
  else if (in.operation == OpTarget)
    line += ValueText(in.destination);
  view_.errorFlag = error;
  return line;
}

}  // namespace snv
