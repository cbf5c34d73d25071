#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/snvfont/PayloadCompiler.h"

// The source form of intonation tables (the DATA of an "INTO" chunk), one
// record per line, records of a kind in table order (see README.md,
// "Intonation sources"):
//
//   boundary 10 "L-L%"
//   accent 20 "H*"
//   ap 30 "neutral" default 0 candidates 1 2 fixed 1 boundary 0 parameters 150 67
//   ip 40 "statement" parameters -15 -25 -39 51 27 -45 -15 35 rows 0 | 0 1 repeat 0 0
//   sentence 50 1 "statement" rows 0 | 0 1 repeat 0 0
//
// The numbers before the name are the record's keys (1 to 5, the first is
// its type value); "-" in a row stands for 255, and a row of one "-" for a
// row that is absent.

namespace snvfont {

// Source to DATA bytes; throws CompileError (with the source line).
std::vector<uint8_t> CompileIntonationSource(const std::string& source);

// DATA bytes to source; nullopt when the bytes are no intonation tables.
std::optional<std::string> DecompileIntonationTables(const std::vector<uint8_t>& data);

// The "intonation" form of the DATA leaf of INTO components.
PayloadCompiler IntonationSourceCompiler();

}  // namespace snvfont
