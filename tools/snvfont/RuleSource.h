#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/text/RuleEngine.h"
#include "tools/snvfont/PayloadCompiler.h"

// The source form of a rule text, as font authors write it: UTF-8, one line
// per line of the rule text (see README.md, "Rule sources"):
//
//   [Axiome_1]
//   <0-9> number = A0(1..)        the first-character classes, then the rule
//   word = A3(1..)                classes left out: derived from the pattern
//   ;a line the engine ignores    kept in the font as it stands
//   # a comment                   not kept
//   \x{00}                        as the last line: a NUL ends the text
//
// The font holds Windows-1252 lines each ended by 0xFF; a rule line starts
// with its mask byte.

namespace snvfont {

// Source to rule-text bytes; throws CompileError (with the source line).
std::vector<uint8_t> CompileRuleSource(const std::string& source);

// The faults of the source's patterns (RuleCheck.h), at their lines and
// columns; throws CompileError like CompileRuleSource.
std::vector<SourceDiagnostic> CheckRuleSource(const std::string& source);

// Rule-text bytes to source; nullopt when the bytes are not lines each
// ended by 0xFF, optionally followed by one NUL (written as a last source
// line "\x{00}").
std::optional<std::string> DecompileRuleText(const std::vector<uint8_t>& text);

// The "rules" form of the DATA leaf of TXFX, PREP and PHFX components.
PayloadCompiler RuleSourceCompiler();

// The rule text with the named rule of a section as the only "[Axiome_2]"
// rule and the other sections as they are, so that its references still
// hold; empty when the section has no rule of that name.
std::vector<uint8_t> SingleRuleText(const std::vector<uint8_t>& text, snv::RuleSection section,
                                    const std::string& name);

// A mask in its source form, e.g. "a-z A-Z 0-9"; "all" for every class.
std::string FirstCharMaskText(uint8_t mask);
// The mask of a source form; nullopt when a class name is unknown.
std::optional<uint8_t> ParseFirstCharMask(const std::string& text);

}  // namespace snvfont
