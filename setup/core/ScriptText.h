#pragma once

#include <string>
#include <string_view>
#include <vector>

// The small text rules of setup scripts and logs: names compare without
// regard to case (ASCII letters, as the profile functions do), fields are
// separated by commas or semicolons, and a field in double quotes keeps its
// separators.

namespace snvsetup {

bool EqualsIgnoringCase(std::string_view a, std::string_view b);
bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix);
bool EndsWithIgnoringCase(std::string_view text, std::string_view suffix);
std::string_view Trim(std::string_view text);

// Fields between `separator`s, each trimmed; a field in double quotes loses
// them and keeps separators inside. An empty text has no fields.
std::vector<std::string> SplitFields(std::string_view text, char separator = ',');
std::string JoinFields(const std::vector<std::string>& fields, char separator = ',');

// A decimal number as the profile functions read one: optional blanks and
// sign, then digits; 0 when there are none.
long LeadingNumber(std::string_view text);

// Script files are UTF-8; a file that is not valid UTF-8 is read as
// Windows-1252, the code page German setup scripts were written in.
std::string ScriptTextAsUtf8(std::string bytes);

}  // namespace snvsetup
