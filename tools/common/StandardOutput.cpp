/*
 * Writes to standard output and reports failures that buffering would hide until later or lose.
 */
#include "tools/common/StandardOutput.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <stdexcept>

namespace tools {

void WriteStandardOutput(std::string_view bytes) {
  errno = 0;
  // Text still held by iostreams must come out before these bytes.
  std::cout.flush();
  bool written = std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size() && std::fflush(stdout) == 0;
  int error = errno;
  if (!written) throw std::runtime_error("standard output: " + std::string(error != 0 ? std::strerror(error) : "a write failed"));
}

bool FinishStandardOutput(std::string& problem) {
  // The iostreams share stdio's buffer: the first flush may meet the error.
  errno = 0;
  std::cout.flush();
  bool flushed = std::fflush(stdout) == 0;
  int error = errno;
  // A flush with nothing left to write can succeed after an earlier write failed; the error states
  // of stdout and cout still remember that failure.
  if (flushed && std::ferror(stdout) == 0 && std::cout.good()) return true;
  problem = "standard output: " + std::string(error != 0 ? std::strerror(error) : "a write failed");
  return false;
}

}  // namespace tools
