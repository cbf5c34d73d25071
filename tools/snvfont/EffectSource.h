#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/snvfont/PayloadCompiler.h"

// The source form of an effect preset (the DATA of an "AUFX" chunk): the
// effect text, written over as many lines as reads well. The lines are
// joined without their line ends and without the blanks at their start and
// end; the font holds the text in Windows-1252 followed by a NUL.
//
//   {Hall:
//     RV=1:$Pre=20(ms),0.9995,$Damp=0.0005,$Decay=0.5,$Mix=0.25;
//   }
//   GA=1:$Vol=-3;
//
// The text is checked as the engine would read it, and what the engine
// would pass over silently is refused: a key no effect has, more values than
// the effect takes, a value that is no number, a label that is not "$" name
// "=", an item not ended by ";", an open group or comment.

namespace snvfont {

// Source to DATA bytes; throws CompileError (with the source line).
std::vector<uint8_t> CompileEffectSource(const std::string& source);

// DATA bytes to source; nullopt when they are no effect text this form
// holds.
std::optional<std::string> DecompileEffectText(const std::vector<uint8_t>& data);

// Checks an effect text (Windows-1252); lineOf gives the source line of each
// byte. Throws CompileError.
void CheckEffectText(std::string_view text, const std::vector<int>& lineOf);

// The "effect" form of the DATA leaf of AUFX components.
PayloadCompiler EffectSourceCompiler();

}  // namespace snvfont
