#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// A command-line text cut into words at blanks and tabs; a pair of double
// quotes groups blanks into a word and is removed.
std::vector<std::string> CommandLineWords(std::string_view text);

// The word as a command line carries it: in double quotes when it holds a
// blank or is empty.
std::string QuotedWord(const std::string& word);

}  // namespace platform
