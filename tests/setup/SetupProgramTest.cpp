/*
 * Passes command lines through the real parser into RunSetup and checks the exit code, the files
 * on disk and what the system and user interface recorded. Each test first puts a small fake
 * executable in the program's place, either bare with its script beside it or packed into an
 * installer. Folders, started programs and shown messages belong to the fixture and carry over
 * from run to run within a test, so the order of runs matters and the list of shown messages is
 * emptied where a later check needs it. Installing, uninstalling, packing, missing rights and
 * restarting are covered.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "setup/core/Archive.h"
#include "setup/core/CommandLine.h"
#include "setup/core/InstallerLayout.h"
#include "setup/core/Packing.h"
#include "setup/core/SetupProgram.h"
#include "tests/setup/InstallFixture.h"

namespace snvsetup {
namespace {

namespace fs = std::filesystem;

// Fills 2048 bytes and sets "MZ" at 0, a cleared marker at 56, the offset of the PE header at 60
// and the PE signature at that offset. The offset is little-endian, so the bytes 80 00 00 00 mean
// 0x80. Strings with zero bytes need the explicit length 4, as a plain literal would end at its
// first zero byte.
std::string FakeProgram() {
  std::string bytes(2048, '\xCC');
  bytes.replace(0, 2, "MZ");
  bytes.replace(56, 4, std::string(4, '\0'));
  bytes.replace(60, 4, std::string("\x80\0\0\0", 4));
  bytes.replace(0x80, 4, std::string("PE\0\0", 4));
  return bytes;
}

const char* kOneFileScript = R"([DefaultInstall]
Title=Sonvel Setup
Install=c
Alias=Snv
[c]
Friendly=Sonvel
Directory=d
Files=f
[f]
hello.txt=hello.txt
[d]
X=FILE,L,%s
)";

class SetupProgramTest : public InstallFixture {
 protected:
  // The destination is known only at run time, since it lies in the test's own directory. The
  // script has to keep its %s: without it find returns npos and replace throws.
  std::string OneFileScript() const {
    std::string script = kOneFileScript;
    script.replace(script.find("%s"), 2, Path("product"));
    return script;
  }

  // An installer in the program's place, packed from `files` (name, text).
  void PackInstaller(const std::vector<std::pair<std::string, std::string>>& files) {
    // The stub lies in the directory being packed, yet does not become a member of the archive:
    // with no other files the installer is the 2048 bytes of the stub plus 4.
    fs::create_directories(Path("pack"));
    Write(Path("pack/SnvSetup$.EXE"), FakeProgram());
    for (const auto& [name, text] : files) Write(Path("pack/") + name, text);
    std::string problem;
    ASSERT_TRUE(BuildInstaller(Path("pack/SnvSetup$.EXE"), Path("pack"), system_.program, problem)) << problem;
  }

  int Run(const std::string& line) { return RunSetup(ParseCommandLine(std::string_view(line)), system_, ui_); }
};

TEST_F(SetupProgramTest, AProgramWithoutMarkerInstallsFromItsOwnDirectoryAndLeavesIt) {
  Write(system_.program, FakeProgram());
  Write(Path("program/Setup.inf"), OneFileScript());
  Write(Path("program/hello.txt"), "hello");
  ASSERT_EQ(Run("/silent"), 0);
  EXPECT_EQ(Read(Path("product/hello.txt")), "hello");
  EXPECT_TRUE(Exists(Path("program/Setup.inf")));
  EXPECT_TRUE(Exists(Path("program/hello.txt")));
  EXPECT_TRUE(fs::is_empty(system_.temporary));
  // The uninstaller is the whole program, as it carries no archive.
  EXPECT_EQ(Read(system_.windows + "/SnvSetup.exe"), FakeProgram());
}

// Counters 0000 and 0001 are taken, so extraction has to use 0002, and only that folder may
// disappear afterwards.
TEST_F(SetupProgramTest, AnInstallerExtractsIntoTheNextFreeCounterAndCleansUp) {
  PackInstaller({{"Setup.inf", OneFileScript()}, {"hello.txt", "hello"}});
  fs::create_directories(system_.temporary + "~STP0000");
  fs::create_directories(system_.temporary + "~STP0001");
  ASSERT_EQ(Run("/admin"), 0);
  EXPECT_EQ(Read(Path("product/hello.txt")), "hello");
  EXPECT_FALSE(Exists(system_.temporary + "~STP0002"));
  EXPECT_TRUE(Exists(system_.temporary + "~STP0000"));
  EXPECT_TRUE(Exists(system_.temporary + "~STP0001"));

  // The first run removed 0002, which makes it the next free counter again. With /l the extracted
  // files stay, which shows where they went.
  ASSERT_EQ(Run("/admin /l"), 0);
  EXPECT_TRUE(Exists(system_.temporary + "~STP0002/Setup.inf"));
}

TEST_F(SetupProgramTest, TheUninstallerCopyIsTheStubWithItsMarkerCleared) {
  PackInstaller({{"Setup.inf", OneFileScript()}, {"hello.txt", "hello"}});
  std::string installer = Read(system_.program);
  ASSERT_EQ(installer.substr(56, 4), std::string("SFX\0", 4));
  ASSERT_EQ(Run("/admin"), 0);
  std::string uninstaller = Read(system_.windows + "/SnvSetup.exe");
  // The expected copy is the first 2048 bytes of the installer with bytes 56 to 59 set back to
  // zero; the archive behind them is not carried along.
  std::string stub = installer.substr(0, FakeProgram().size()).replace(56, 4, std::string(4, '\0'));
  EXPECT_TRUE(uninstaller == stub);

  // The uninstaller never extracts: it looks for the script beside itself.
  system_.program = system_.windows + "/SnvSetup.exe";
  EXPECT_EQ(Run("/admin"), -1);
  EXPECT_TRUE(fs::is_empty(system_.temporary));
}

// An archive without members counts as a successful extraction, so the run gets as far as the
// missing script and reports 717, not the 676 of a damaged archive. The temporary folder is
// removed on this path too.
TEST_F(SetupProgramTest, AnEmptyArchiveExtractsNothingAndTheInstallationFails) {
  PackInstaller({});
  ASSERT_EQ(Read(system_.program).size(), FakeProgram().size() + 4);
  EXPECT_EQ(Run("/silent"), -1);
  ASSERT_EQ(ui_.Messages().size(), 1u);
  EXPECT_EQ(ui_.Messages()[0], "Das Setup wird beendet.\n\nFehlercode: SFX(717)");
  EXPECT_TRUE(fs::is_empty(system_.temporary));
}

TEST_F(SetupProgramTest, ADamagedArchiveReportsTheExtractionError) {
  PackInstaller({{"hello.txt", "hello"}});
  std::string installer = Read(system_.program);
  // XOR with a nonzero value is sure to change the byte, whatever the packed data holds there.
  installer[installer.size() - 10] ^= 0x55;
  Write(system_.program, installer);
  EXPECT_EQ(Run("/silent"), -1);
  ASSERT_EQ(ui_.Messages().size(), 1u);
  EXPECT_NE(ui_.Messages()[0].find("Fehlercode: SFX(676)"), std::string::npos) << ui_.Messages()[0];
  EXPECT_TRUE(fs::is_empty(system_.temporary));
  // The message of the /silent run has to go first, because the next check is that /admin fails
  // with the same code but shows nothing.
  ui_.shown.clear();
  EXPECT_EQ(Run("/admin"), -1);
  EXPECT_TRUE(ui_.shown.empty());
}

// No script lies beside the program, which would otherwise give -1, so the answer -2 also shows
// that the rights are checked before the script is looked for.
TEST_F(SetupProgramTest, FailingRightsEndTheRunWithMinusTwo) {
  Write(system_.program, FakeProgram());
  system_.rights = false;
  EXPECT_EQ(Run("/admin"), -2);
  EXPECT_TRUE(ui_.shown.empty());
  EXPECT_EQ(Run("/u log section"), -2);
  ASSERT_EQ(ui_.Messages().size(), 1u);
  EXPECT_EQ(ui_.Messages()[0],
            "Sie besitzen nicht die nötigen Rechte auf diesem System,\num Software installieren, bzw deinstallieren  "
            "zu können.\nMelden Sie sich bitte als Adiministrator oder Hauptbenutzer\nbei Ihrem System an.\n\nDas "
            "Setup wird beendet.");
  EXPECT_EQ(ui_.shown[0].caption, "Setup");
  // Packing needs no rights.
  EXPECT_EQ(Run("/b"), 0);
}

TEST_F(SetupProgramTest, UninstallAsksAndReports) {
  Write(system_.program, FakeProgram());
  Write(Path("program/Setup.inf"), OneFileScript());
  Write(Path("program/hello.txt"), "hello");
  ASSERT_EQ(Run("/admin"), 0);
  // The log that the installation left in the product folder is the input of the uninstallation,
  // and c is the script section to remove. This is why the test has to install first.
  std::string line = "/u " + Path("product/Log.inf") + " c";
  ui_.yes = false;
  EXPECT_EQ(Run(line), 2);
  EXPECT_TRUE(Exists(Path("product/hello.txt")));
  EXPECT_EQ(ui_.shown[0].text,
            "Dieses Uninstall deinstalliert die folgende Komponente:\n\n- 'Sonvel'\n\nMöchten Sie mit der "
            "Deinstallation forfahren?");
  EXPECT_EQ(ui_.shown[0].caption, "Sonvel Setup");
  ui_.yes = true;
  ui_.shown.clear();
  EXPECT_EQ(Run(line), 0);
  EXPECT_FALSE(Exists(Path("product/hello.txt")));
  EXPECT_EQ(ui_.Messages(), std::vector<std::string>{"Das Uninstall wurde erfolgreich ausgeführt."});
  ui_.shown.clear();
  EXPECT_EQ(Run(line), -1);  // the component is gone from the log
  EXPECT_EQ(ui_.Messages(), std::vector<std::string>{"Das Setup wird beendet.\n\nFehlercode: SFX(630)"});
}

// Packing runs in three steps, each started by the one before: /b copies the program, /c packs
// from the copy, /d deletes the copy. The test system only records started programs, so the test
// moves system_.program on by hand and runs the next step itself.
TEST_F(SetupProgramTest, PackingStepsLeaveTheCopyAndTheInstallerOut) {
  Write(system_.program, FakeProgram());
  ASSERT_EQ(Run("/b payload"), 0);
  std::string copy = Path("program/SnvSetup$.EXE");
  EXPECT_EQ(Read(copy), FakeProgram());
  EXPECT_EQ(system_.started, std::vector<std::string>{copy + " /c payload"});

  Write(Path("program/SnvSetup.EXE"), "the installer of an earlier packing");
  Write(Path("program/Setup.inf"), OneFileScript());
  Write(Path("program/hello.txt"), "hello");
  system_.program = copy;
  ASSERT_EQ(Run("/c"), 0);
  std::string installer = Path("program/SnvSetup.EXE");
  EXPECT_EQ(system_.started.back(), installer + " /d");
  FileBytes file;
  ASSERT_TRUE(file.Open(installer));
  InstallerLayout layout = ReadInstallerLayout(file);
  ASSERT_TRUE(layout.marked);
  EXPECT_EQ(layout.archiveOffset, FakeProgram().size());
  ArchiveReader reader(file, layout.archiveOffset, layout.archiveEnd);
  std::vector<std::string> names;
  std::string name;
  std::vector<uint8_t> data;
  while (reader.Next(name, data) == 1) names.push_back(name);
  // The program itself is the installer's name in other letter case: left
  // out as on Windows, where both are one file.
  EXPECT_EQ(names, (std::vector<std::string>{"Setup.inf", "hello.txt"}));

  system_.program = installer;
  EXPECT_EQ(Run("/d"), 0);
  EXPECT_FALSE(Exists(copy));
}

TEST_F(SetupProgramTest, ARestartChosenAtTheEndRestartsTheSystem) {
  Write(system_.program, FakeProgram());
  std::string script = OneFileScript();
  // The first "Install=" is the key inside [DefaultInstall], so the new line lands in that
  // section.
  script.insert(script.find("Install="), "Reboot=1\n");
  Write(Path("program/Setup.inf"), script);
  Write(Path("program/hello.txt"), "hello");
  ui_.restart = true;
  EXPECT_EQ(Run("/silent"), -3);
  EXPECT_EQ(system_.restarts, 1);
  // Declining gives 1 instead of -3, and the count of restarts has to stay at the one from the
  // first run.
  ui_.restart = false;
  EXPECT_EQ(Run("/silent"), 1);
  EXPECT_EQ(Run("/admin"), 1);
  EXPECT_EQ(system_.restarts, 1);
}

}  // namespace
}  // namespace snvsetup
