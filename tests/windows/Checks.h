#pragma once

#include <source_location>
#include <string>

// The client's tally: each check prints on failure with where it was made,
// and the summary is one "N passed, N failed" line.
class Checks {
 public:
  // Returns ok, so a failed precondition can end a group early.
  bool Expect(bool ok, const std::string& what, std::source_location where = std::source_location::current());
  bool ExpectEqual(long long actual, long long expected, const std::string& what,
                   std::source_location where = std::source_location::current());
  bool ExpectEqual(const std::string& actual, const std::string& expected, const std::string& what,
                   std::source_location where = std::source_location::current());
  // HRESULTs print in hexadecimal.
  bool ExpectResult(long actual, long expected, const std::string& what,
                    std::source_location where = std::source_location::current());

  void PrintSummary() const;
  int Failed() const { return failed_; }

 private:
  int passed_ = 0;
  int failed_ = 0;
};
