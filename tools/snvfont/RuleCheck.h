#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "engine/text/RuleEngine.h"

// Faults in the patterns of a rule text that the engine passes over without
// a word, each making a rule (or a part of it) never match or match other
// text than its author meant: brackets that do not pair, a literal without
// its closing quote, an element the language does not have, a count that
// holds for no number, a reference to a rule that does not exist, and rules
// that refer to each other before they read a character (a cycle that ends
// only at the engine's nesting bound). The engine itself stays as lenient
// as it is; font tools tell the author.

namespace snvfont {

struct PatternFault {
  snv::RuleSection section;
  size_t rule;    // index in its section
  size_t offset;  // in the rule's pattern
  std::string message;
};

// The faults of every rule pattern of the compiled rule text, in section and
// rule order.
std::vector<PatternFault> CheckRulePatterns(const snv::RuleEngine& rules);

}  // namespace snvfont
