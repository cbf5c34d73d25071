#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/framework/ToneCode.h"
#include "engine/prosody/FeatureViews.h"
#include "engine/prosody/ToneInstruction.h"

// The rule machine that runs a tone program for one tone. It works only
// through the tone view: registers ~0-~15 and the error flag are the view's,
// r0-r15, the flags and the return stack are cleared for every run.

namespace snv {

// A tone program as its chunks hold it: JUMP, 8-byte entries (i32 tone
// code, i32 entry point); CODE, 32-bit words. Bytes beyond the last whole
// entry or word are not part of the program.
struct ToneProgram {
  const uint8_t* jump = nullptr;
  size_t jumpBytes = 0;
  const uint8_t* code = nullptr;
  size_t codeBytes = 0;

  uint32_t WordCount() const;
  size_t EntryCount() const { return jumpBytes / 8; }
  int32_t EntryTone(size_t k) const;
  int32_t EntryPoint(size_t k) const;
  // The first entry for the tone code whose entry point lies inside CODE;
  // -1 when there is none.
  int64_t FindEntry(ToneCode code) const;
};

class ToneMachine {
 public:
  // A run ends after this many instructions: a program that loops forever
  // must not hang the engine. Real programs walk a few hundred syllables.
  static constexpr uint32_t MaxSteps = 1u << 22;

  ToneMachine(const ToneProgram& program, ToneView& view) : program_(program), view_(view) {}

  // One run for the tone code the view holds; nothing when the JUMP table
  // has no entry for it. A run ends quietly at the end of CODE, a jump or
  // call outside it, a full return stack, the view's error flag, or after
  // MaxSteps instructions.
  void Run();

  // The listing line of the instruction at `position`: its text padded to
  // 30 characters, ";", and the values of its operands in the machine's
  // current state. `next` receives the position after its extra words.
  std::string ListingLine(uint32_t position, uint32_t* next);

  // The state a run leaves, for tests.
  int32_t Register(int n) const { return registers_[n & 0xF]; }
  bool Z() const { return z_; }
  bool P() const { return p_; }
  bool N() const { return n_; }
  int StackDepth() const { return depth_; }
  uint32_t Steps() const { return steps_; }

 private:
  bool Step();
  int32_t Read(const tobi::Operand& operand);
  void Write(const tobi::Operand& operand, int32_t value);
  void SetFlags(int32_t value);
  bool Holds(int condition) const;
  std::string ValueText(const tobi::Operand& operand);

  const ToneProgram& program_;
  ToneView& view_;
  uint32_t words_ = 0;
  uint32_t pc_ = 0;
  int32_t registers_[tobi::RegisterCount] = {};
  bool z_ = false;
  bool p_ = false;
  bool n_ = false;
  uint32_t stack_[tobi::ReturnStackSize] = {};
  int depth_ = 0;
  uint32_t steps_ = 0;
};

}  // namespace snv
