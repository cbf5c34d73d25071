/*
 * Checks the platform layer against the real system: splitting command text into words, testing
 * file locks, searching files for version data and running programs. The cases that touch files
 * work in the fixture's temporary directory, so they write through its helpers and leave nothing
 * behind. The word-splitting case needs no fixture.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/file/FileAccess.h"
#include "platform/file/FileVersion.h"
#include "platform/process/CommandLineWords.h"
#include "platform/process/Process.h"
#include "tests/setup/SetupFixture.h"

namespace snvsetup {
namespace {

TEST(CommandLineWords, BlanksSeparateAndQuotesGroup) {
  struct Case {
    const char* text;
    std::vector<std::string> words;
  };
  // A quoted pair with nothing inside still yields one empty word, while empty text yields none.
  // Runs of spaces and tabs count as one separator.
  const Case cases[] = {
      {"/u C:\\SONVEL~1\\Log.inf snv", {"/u", "C:\\SONVEL~1\\Log.inf", "snv"}},
      {"  /s   \"C:\\Program Files\\Boot.inf\"\t/i x", {"/s", "C:\\Program Files\\Boot.inf", "/i", "x"}},
      {"\"\"", {""}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::CommandLineWords(c.text), c.words) << c.text;
  EXPECT_EQ(platform::QuotedWord("C:\\PROGRA~1"), "C:\\PROGRA~1");
  EXPECT_EQ(platform::QuotedWord("C:\\Program Files"), "\"C:\\Program Files\"");
}

class PlatformServicesTest : public SetupFixture {};

TEST_F(PlatformServicesTest, AFileLockedByAnotherOpenIsInUse) {
  std::string path = Path("library.so");
  Write(path, "code");
  EXPECT_TRUE(platform::CanOpenForUpdate(path));
  EXPECT_TRUE(platform::CanOpenForUpdate(Path("absent.so")));
  // The lock belongs to this separate open, so even a shared lock held in the same process must
  // make the update check fail. Closing the descriptor releases it. An absent file counts as free.
  int holder = open(path.c_str(), O_RDONLY);
  ASSERT_GE(holder, 0);
  ASSERT_EQ(flock(holder, LOCK_SH), 0);
  EXPECT_FALSE(platform::CanOpenForUpdate(path));
  close(holder);
  EXPECT_TRUE(platform::CanOpenForUpdate(path));
}

TEST_F(PlatformServicesTest, VersionResourcesAreFoundByTheirSignature) {
  // Writes four 32-bit values low byte first, so the signature lands in the file as BD 04 EF FE.
  auto versioned = [](size_t offset, uint32_t high, uint32_t low) {
    std::string bytes(offset, 'x');
    for (uint32_t value : {0xFEEF04BDu, 0x00010000u, high, low}) {
      for (int i = 0; i < 4; ++i) bytes += static_cast<char>(value >> (8 * i));
    }
    return bytes + "tail";
  };
  struct Case {
    const char* label;
    std::string bytes;
    bool found;
    uint32_t high;
  };
  // Offset 65528 puts the signature and the next value before byte 65536, and high and low after
  // it. Cutting at 64 + 12 keeps high but loses low, which must count as not found.
  const Case cases[] = {
      {"near the start", versioned(64, 0x00040002, 7), true, 0x00040002},
      {"across a block boundary", versioned(65536 - 8, 0x00010005, 1), true, 0x00010005},
      {"none", std::string(70000, 'y'), false, 0},
      {"cut short", versioned(64, 1, 2).substr(0, 64 + 12), false, 0},
  };
  for (const Case& c : cases) {
    Write(Path("file.dll"), c.bytes);
    uint32_t high = 0, low = 0;
    EXPECT_EQ(platform::ReadFileVersion(Path("file.dll"), high, low), c.found) << c.label;
    if (c.found) {
      EXPECT_EQ(high, c.high) << c.label;
    }
  }
}

TEST_F(PlatformServicesTest, ProgramsRunAndAreWaitedFor) {
  // Starts at a value the shell won't return, so the 3 must come from the finished program.
  uint32_t exitCode = 99;
  std::string problem;
  ASSERT_TRUE(platform::StartProgram("/bin/sh", "-c \"exit 3\"", root_, true, &exitCode, problem)) << problem;
  EXPECT_EQ(exitCode, 3u);
  ASSERT_TRUE(platform::StartProgram("/bin/sh", "-c \"pwd > here.txt\"", root_, true, &exitCode, problem));
  EXPECT_EQ(Read(Path("here.txt")), root_ + "\n");
  EXPECT_FALSE(platform::StartProgram(Path("absent"), "", "", true, &exitCode, problem));
  EXPECT_FALSE(platform::IsProcessRunning("no-such-program-runs.exe"));
  std::string self = platform::OwnProgramPath();
  // Takes the name after the last slash; without a slash, npos + 1 is 0 and the whole text is
  // used.
  EXPECT_TRUE(platform::IsProcessRunning(self.substr(self.rfind('/') + 1)));
}

}  // namespace
}  // namespace snvsetup
