#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/text/ParserSounds.h"

// The post-lexical substitutions over a word's marked code string. Scanning
// from the left, at each position the first rule whose pattern matches
// there writes its replacement and the scan moves past what it matched
// (the replacement is not scanned again); elsewhere the byte is copied. In a
// pattern, byte 1 opens a set of alternative codes ended by byte 3, "#"
// matches a "#" or the end of the string, every other byte itself. A rule
// with an empty pattern would match without consuming: it is never used.

namespace snv {

// How many bytes of the string from `at` the pattern matches; -1 when it
// does not match there.
long MatchSubstitution(const std::vector<uint8_t>& pattern, std::string_view text, size_t at);

// `out` gets the result (its contents are replaced).
void ApplySubstitutions(const std::vector<Substitution>& rules, std::string_view text, std::string& out);

}  // namespace snv
