#pragma once

#include <string>
#include <vector>

// snvfont rules: matches a text against a rule source the way the text
// modules do, so that font authors can see which rule takes it and what it
// writes.

namespace snvfont {

int RunRules(const std::vector<std::string>& args);

}  // namespace snvfont
