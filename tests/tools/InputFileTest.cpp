/*
 * Checks the reasons given for input paths that cannot be read, and which texts pass as a whole
 * number within a range. InputFileProblem and ReadInputFile are tried on the same paths and must
 * agree: without a problem the text is read, with one the exception carries the path and that same
 * reason.
 */
#include "tools/common/InputFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "tools/common/NumberArgument.h"

namespace tools {
namespace {

TEST(InputFile, ACannotBeOpenedSaysWhy) {
  char pattern[] = "/tmp/sonvel-input-XXXXXX";
  // mkdtemp writes the final name over the X's, so the pattern must be a writable array.
  ASSERT_NE(mkdtemp(pattern), nullptr);
  std::string directory = pattern;
  std::ofstream(directory + "/text") << "Hallo";
  std::ofstream(directory + "/secret") << "x";
  // The cleanup below still works, since deleting a file needs rights on its directory and not on
  // the file.
  chmod((directory + "/secret").c_str(), 0);
  struct Case {
    const char* what;
    std::string path;
    std::string problem;  // empty: it reads
  };
  std::vector<Case> cases = {
      {"a file", directory + "/text", ""},
      {"a missing file", directory + "/missing", "no such file"},
      {"below a file", directory + "/text/x", "no such file"},
      {"a directory", directory, "it is a directory"},
  };
  // Permissions bind everyone but the superuser.
  if (geteuid() != 0) cases.push_back({"a file that may not be read", directory + "/secret", "permission denied"});
  for (const Case& c : cases) {
    // No problem and an expected "" compare as equal through value_or.
    EXPECT_EQ(InputFileProblem(c.path).value_or(""), c.problem) << c.what;
    if (c.problem.empty()) {
      EXPECT_EQ(ReadInputFile(c.path), "Hallo") << c.what;
      continue;
    }
    try {
      ReadInputFile(c.path);
      ADD_FAILURE() << c.what << ": read";
    } catch (const std::runtime_error& error) {
      EXPECT_EQ(error.what(), c.path + ": cannot be opened: " + c.problem) << c.what;
    }
  }
  std::filesystem::remove_all(directory);
}

TEST(NumberArgument, WholeNumbersInTheirRangeOnly) {
  struct Case {
    const char* text;
    std::optional<long> value;
  };
  // Both ends of the range belong to it: 0 and 9 pass, -1 and 10 do not. The twenty-digit number
  // does not fit a long and must give nothing, not a clamped value.
  const Case cases[] = {{"0", 0}, {"9", 9}, {"-1", std::nullopt}, {"10", std::nullopt}, {"x", std::nullopt},
                        {"", std::nullopt}, {" 3", std::nullopt}, {"3 ", std::nullopt}, {"1.5", std::nullopt},
                        {"99999999999999999999", std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(ParseWholeNumber(c.text, 0, 9), c.value) << "'" << c.text << "'";
  EXPECT_EQ(BadNumberMessage("--level", "x", 0, 9), "bad number for --level: 'x' (expected 0..9)");
}

}  // namespace
}  // namespace tools
