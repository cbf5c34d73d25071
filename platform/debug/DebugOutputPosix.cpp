/*
 * Writes the text to standard error as it is, without adding a line break.
 */
#include <cstdio>

#include "platform/debug/DebugOutput.h"

namespace platform {

void WriteDebugOutput(const char* text) {
  std::fputs(text, stderr);
  // Shows the text at once even if stderr has been given a buffer.
  std::fflush(stderr);
}

}  // namespace platform
