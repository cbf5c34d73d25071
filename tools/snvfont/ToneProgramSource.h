#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/snvfont/PayloadCompiler.h"

// The source form of a tone program (the JUMP and CODE leaves of a TOBI
// chunk), in the syntax of the engine's listings (see README.md, "Tone
// programs"):
//
//   entry L+H* rise              the entry point of a tone: ToBI label or code
//   rise:                        a label: the position of the next word
//     move   r0,~0               operands #5 ~3 r2 (7).4 (~0).9 (r1).9
//     jump   gt,done             conditions z nz lt le gt ge
//     target (r0).0,H(20),sonorant(50),0,100
//     .word  0x70000000          any word as it stands
//   done:
//     end
//   .tail code 01 02             bytes after the last whole word (or entry)
//
// ";" starts a comment.

namespace snvfont {

struct ToneProgramBytes {
  std::vector<uint8_t> jump;
  std::vector<uint8_t> code;
};

// Source to JUMP and CODE bytes; throws CompileError (with the source line).
ToneProgramBytes AssembleToneProgram(const std::string& source);

// The bytes back as source; every pair of byte strings has one, and
// assembling it gives the same bytes.
std::string DisassembleToneProgram(const std::vector<uint8_t>& jump, const std::vector<uint8_t>& code);

// The "tones" form of the JUMP and CODE leaves of TOBI components.
GroupCompiler ToneProgramCompiler();

}  // namespace snvfont
