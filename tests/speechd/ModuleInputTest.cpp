/*
 * Covers the module's two text inputs: command lines and dot-terminated blocks from a stream, and
 * the configuration file. The stream tests read from memory through MemoryFile, while the
 * configuration test writes real files into the fixture's directory.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/platform/RegistryFixture.h"
#include "tools/sd_sonvel/LineInput.h"
#include "tools/sd_sonvel/ModuleConfig.h"

namespace sonvel::module {
namespace {

using Lines = std::vector<std::string>;

// fmemopen reads straight from text_, so the string has to live as long as the stream.
struct MemoryFile {
  explicit MemoryFile(std::string text) : text_(std::move(text)) {
    file = fmemopen(text_.data(), text_.size(), "r");
  }
  ~MemoryFile() { std::fclose(file); }
  std::string text_;
  FILE* file;
};

TEST(LineInput, BlocksEndAtTheDotAndLoseTheirStuffedDots) {
  // The carriage return goes, a line of a single dot ends the block, and a line starting with two
  // dots loses one: "...dots" becomes "..dots" while ".x" stays.
  MemoryFile input("SPEAK\r\n<speak>\n..\n...dots\n.x\n.\nSET\nrate=1\n");
  LineInput lines(input.file);
  EXPECT_EQ(lines.Line(), "SPEAK");
  EXPECT_EQ(lines.Block(), (Lines{"<speak>", ".", "..dots", ".x"}));
  EXPECT_EQ(lines.Line(), "SET");
  EXPECT_EQ(lines.Block(), std::nullopt);  // the input ends inside the block
  EXPECT_EQ(lines.Line(), std::nullopt);
}

TEST(LineInput, LongLinesComeWhole) {
  std::string longLine(100000, 'a');
  // The last line has no line feed and still counts.
  MemoryFile input(longLine + "\nQUIT");
  LineInput lines(input.file);
  EXPECT_EQ(lines.Line(), longLine);
  EXPECT_EQ(lines.Line(), "QUIT");
}

class ModuleConfigFile : public RegistryFixture {};

TEST_F(ModuleConfigFile, TheEngineOptionAndNothingElse) {
  std::string path = directory_ + "/sonvel.conf";
  // Only SonvelEngine is read: the unclosed quote after Other causes neither an error nor a
  // warning.
  WriteFile(path, "# comment\nDebug 1\n  SonvelEngine   \"/opt/engine dir/libSonvelSAPI.so\"  \nOther \"x\n");
  std::string warning;
  EXPECT_EQ(ReadModuleConfig(path, warning).engineLibrary, "/opt/engine dir/libSonvelSAPI.so");
  EXPECT_EQ(warning, "");
  WriteFile(path, "SonvelEngine /plain/path.so\n");
  EXPECT_EQ(ReadModuleConfig(path, warning).engineLibrary, "/plain/path.so");

  WriteFile(path, "\nSonvelEngine \"unclosed\n");
  try {
    ReadModuleConfig(path, warning);
    ADD_FAILURE() << "accepted an unclosed quote";
  } catch (const std::runtime_error& error) {
    EXPECT_EQ(std::string(error.what()), path + " line 2: SonvelEngine needs a file name");
  }
  // A file that cannot be read throws nothing: the defaults apply and the reason goes into
  // warning.
  EXPECT_EQ(ReadModuleConfig(directory_ + "/missing.conf", warning).engineLibrary, "");
  EXPECT_EQ(warning, "cannot read " + directory_ + "/missing.conf (No such file or directory); using the defaults");
}

}  // namespace
}  // namespace sonvel::module
