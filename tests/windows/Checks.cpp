/*
 * Counts passed and failed checks and prints the failures. The comparing checks all end in Expect,
 * the one place that changes the tallies, and hand on the caller's location so that the printed
 * line is the check's own.
 */
#include "tests/windows/Checks.h"

#include <cstdio>

bool Checks::Expect(bool ok, const std::string& what, std::source_location where) {
  if (ok) {
    ++passed_;
    return true;
  }
  ++failed_;
  std::printf("FAILED %s:%u: %s\n", where.file_name(), static_cast<unsigned>(where.line()), what.c_str());
  // Flushed at once, so the message survives if the process crashes later.
  std::fflush(stdout);
  return false;
}

bool Checks::ExpectEqual(long long actual, long long expected, const std::string& what, std::source_location where) {
  if (actual == expected) return Expect(true, what, where);
  return Expect(false, what + ": got " + std::to_string(actual) + ", want " + std::to_string(expected), where);
}

bool Checks::ExpectEqual(const std::string& actual, const std::string& expected, const std::string& what,
                         std::source_location where) {
  if (actual == expected) return Expect(true, what, where);
  return Expect(false, what + ": got \"" + actual + "\", want \"" + expected + "\"", where);
}

bool Checks::ExpectResult(long actual, long expected, const std::string& what, std::source_location where) {
  if (actual == expected) return Expect(true, what, where);
  // Cast to unsigned, a failure code such as -2147467259 prints as 0x80004005; both numbers fit
  // the buffer.
  char text[64];
  std::snprintf(text, sizeof text, ": got 0x%08lX, want 0x%08lX", static_cast<unsigned long>(actual),
                static_cast<unsigned long>(expected));
  return Expect(false, what + text, where);
}

void Checks::PrintSummary() const {
  std::printf("%d passed, %d failed\n", passed_, failed_);
  std::fflush(stdout);
}
