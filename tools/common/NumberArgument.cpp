/*
 * Turns an option's text into a range-checked number and words the complaint for text that is not
 * one.
 */
#include "tools/common/NumberArgument.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>

namespace tools {

std::optional<long> ParseWholeNumber(const std::string& text, long low, long high) {
  // strtol would skip leading spaces, so they are refused here.
  if (text.empty() || std::isspace(static_cast<unsigned char>(text[0]))) return std::nullopt;
  const char* start = text.c_str();
  char* end = nullptr;
  errno = 0;
  long value = std::strtol(start, &end, 10);
  // For "12a" end stops after 2 of 3 characters. errno catches a number that strtol clamped to the
  // limits of long.
  if (end != start + text.size() || errno != 0 || value < low || value > high) return std::nullopt;
  return value;
}

std::string BadNumberMessage(const std::string& option, const std::string& text, long low, long high) {
  return "bad number for " + option + ": '" + text + "' (expected " + std::to_string(low) + ".." +
         std::to_string(high) + ")";
}

}  // namespace tools
