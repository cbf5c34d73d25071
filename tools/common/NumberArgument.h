#pragma once

#include <optional>
#include <string>

// Numbers on a tool's command line: whole decimal numbers in a range,
// nothing before or after them.

namespace tools {

std::optional<long> ParseWholeNumber(const std::string& text, long low, long high);

// "bad number for --level: 'x' (expected 0..9)".
std::string BadNumberMessage(const std::string& option, const std::string& text, long low, long high);

}  // namespace tools
