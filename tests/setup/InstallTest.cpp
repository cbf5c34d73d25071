/*
 * Most tests here run a whole installation in a test folder: a script is written as text, Install
 * carries it out, and the files, the registry, the log and the recorded dialogs are compared. A
 * component names further sections for its files, destination and registry lines. An uninstall is
 * given Log.inf and not the script, so several tests read the log between the two. The result is 0
 * for success, 1 when a restart has to finish the work, 2 when the user stops it, and -1 or a
 * hook's own number for a failure.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/process/CommandLineWords.h"
#include "platform/registry/Registry.h"
#include "setup/core/CommandLine.h"
#include "setup/core/Destination.h"
#include "setup/core/ProfileFile.h"
#include "setup/core/SetupProgram.h"
#include "tests/setup/InstallFixture.h"

namespace snvsetup {
namespace {

namespace fs = std::filesystem;
using platform::registry::Root;

// The key that the sample script names in its rules and its registry lines; the two must stay the
// same.
constexpr const char* kEngineKey = "Software\\Tervane\\Sonvel\\SAPI 5";
constexpr const char* kUninstall = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

// The product update of the manual, with its four destination rules.
const char* kSampleScript = R"([DefaultInstall]
Friendly=Update für Sonvel 4 SAPI 5.1
Title=Update Sonvel SAPI 5.1 Speechengine
Install=snv.sapi.update
Alias=Snv
Icon=Sonvel4.ico

[snv.sapi.update]
Friendly=Update Sonvel 4 SAPI 5.1
Directory=snv.sapidirectory
Files=snv.sapi.update.files
Registry=snv.sapiregistry
Requiered=1

[snv.sapidirectory]
CurrentUser=HKCU,L,Software\Tervane\Sonvel\SAPI 5,EnginePath
LocalMachine=HKLM,L,Software\Tervane\Sonvel\SAPI 5,EnginePath
CommonFiles=HKLM,L,Software\Microsoft\Windows\CurrentVersion,CommonFilesDir,Sonvel.4.0\SAPI5
Default=FILE,L,"C:\Programme\Gemeinsame Dateien\Sonvel.4.0\SAPI5"

[snv.sapiregistry]
CurrentUser=HKCU,Software\Tervane\Sonvel\SAPI 5,EnginePath,$DestPath$
LocalMachine=HKLM,Software\Tervane\Sonvel\SAPI 5,EnginePath,$DestPath$

[snv.sapi.update.files]
SnvSAPI.dll=SnvSAPI.dll;DllRegisterServer;DllUnregisterServer
)";

// Creates the key if need be. A failure ends only this helper, not the test that called it.
void SetString(Root root, const std::string& key, const std::string& name, const std::string& value) {
  platform::registry::Key opened;
  ASSERT_EQ(opened.Create(root, key), platform::registry::kSuccess);
  ASSERT_EQ(opened.SetString(name, value), platform::registry::kSuccess);
}

class InstallTest : public InstallFixture {};

TEST_F(InstallTest, SampleScriptTakesTheFirstDestinationRuleThatApplies) {
  struct Case {
    const char* label;
    const char* user;     // HKCU EnginePath, or nullptr
    const char* machine;  // HKLM EnginePath
    const char* common;   // HKLM CommonFilesDir
    std::string destination;
  };
  // Makes /media/ removable, so that the user's rule fails in the third row and the machine's is
  // tried next.
  system_.drives["/media/"] = platform::DriveType::Removable;
  system_.drives["C:"] = platform::DriveType::Fixed;
  // Every result ends in a single separator. With only the common folder set, the rule's fifth
  // field is added: /opt/common and Sonvel.4.0\SAPI5 give /opt/common/Sonvel.4.0/SAPI5/, with the
  // backslash turned round.
  const Case cases[] = {
      {"the user's directory on a fixed disk", "/opt/user/sonvel", "/opt/machine", "/opt/common", "/opt/user/sonvel/"},
      {"a trailing separator is dropped", "/opt/user/sonvel//", nullptr, nullptr, "/opt/user/sonvel/"},
      {"the user's on a removable disk: the machine's", "/media/stick/sonvel", "/opt/machine", nullptr,
       "/opt/machine/"},
      {"an empty value does not apply", "", "/opt/machine", nullptr, "/opt/machine/"},
      {"neither: common files and the subdirectory", nullptr, nullptr, "/opt/common",
       "/opt/common/Sonvel.4.0/SAPI5/"},
      {"nothing in the registry: the literal path", nullptr, nullptr, nullptr,
       "C:/Programme/Gemeinsame Dateien/Sonvel.4.0/SAPI5/"},
  };
  ProfileFile script;
  script.Parse(kSampleScript);
  for (const Case& c : cases) {
    // Values of the row before would otherwise apply to this one. Deleting the CurrentVersion tree
    // takes CommonFilesDir with it.
    platform::registry::DeleteTree(Root::CurrentUser, kEngineKey);
    platform::registry::DeleteTree(Root::LocalMachine, kEngineKey);
    platform::registry::DeleteTree(Root::LocalMachine, "Software\\Microsoft\\Windows\\CurrentVersion");
    if (c.user != nullptr) SetString(Root::CurrentUser, kEngineKey, "EnginePath", c.user);
    if (c.machine != nullptr) SetString(Root::LocalMachine, kEngineKey, "EnginePath", c.machine);
    if (c.common != nullptr) {
      SetString(Root::LocalMachine, "Software\\Microsoft\\Windows\\CurrentVersion", "CommonFilesDir", c.common);
    }
    std::string destination;
    EXPECT_TRUE(ResolveDestination(script, "snv.sapidirectory", system_, destination)) << c.label;
    EXPECT_EQ(destination, c.destination) << c.label;
  }
}

TEST_F(InstallTest, SampleScriptInstallsRegistersAndLogs) {
  std::string destination = Path("Gemeinsame Dateien/Sonvel");
  SetString(Root::CurrentUser, kEngineKey, "EnginePath", destination + "/");
  PutLibrary(Path("source/SnvSAPI.dll"));
  Script(kSampleScript);
  ASSERT_EQ(RunInstall(), 0);

  EXPECT_TRUE(Exists(destination + "/SnvSAPI.dll"));
  // The test library notes the name of the export that was called in a file beside itself.
  EXPECT_EQ(Read(destination + "/registered.txt"), "DllRegisterServer\n");
  // "$DestPath$" leaves no trailing separator.
  EXPECT_EQ(RegistryString(Root::CurrentUser, kEngineKey, "EnginePath"), destination);
  // Both registry lines are written, though the destination came from the user's key alone.
  EXPECT_EQ(RegistryString(Root::LocalMachine, kEngineKey, "EnginePath"), destination);
  ProfileFile log;
  ASSERT_TRUE(log.Load(destination + "/Log.inf"));
  EXPECT_EQ(log.Get("snv.sapi.update", "Friendly"), "Update Sonvel 4 SAPI 5.1");
  // The component has no Title of its own; the log takes the one of [DefaultInstall].
  EXPECT_EQ(log.Get("snv.sapi.update", "Title"), "Update Sonvel SAPI 5.1 Speechengine");
  // Only the function needed for removal is logged; DllRegisterServer has done its work.
  EXPECT_EQ(log.Get("snv.sapi.update", "Files"), "SnvSAPI.dll;DllUnregisterServer");
  EXPECT_EQ(log.Get("Installed", "SnvSAPI.dll"), "1");
  EXPECT_TRUE(ui_.shown.empty());
}

TEST_F(InstallTest, AFileOfTwoComponentsIsCountedTwiceAndOutlivesOneUninstall) {
  // The raw string is closed and reopened to put the test's own path into the destination rule;
  // other scripts below do the same.
  Script(R"([DefaultInstall]
Install=first,second
[first]
Friendly=First
Directory=here
Files=first.files
[second]
Friendly=Second
Directory=here
Files=second.files
[here]
Default=FILE,L,)" + Path("product") + R"(
[first.files]
shared.dat=shared.dat
first.dat=first.dat
[second.files]
shared.dat=shared.dat
)");
  Write(Path("source/shared.dat"), "shared");
  Write(Path("source/first.dat"), "first");
  ASSERT_EQ(RunInstall(), 0);
  ProfileFile log;
  ASSERT_TRUE(log.Load(Path("product/Log.inf")));
  // One count for each component that lists the file: 2 for shared.dat, 1 for first.dat.
  EXPECT_EQ(log.Get("Installed", "shared.dat"), "2");
  EXPECT_EQ(log.Get("Installed", "first.dat"), "1");

  // Installing again counts nothing twice.
  ASSERT_EQ(RunInstall(), 0);
  ASSERT_TRUE(log.Load(Path("product/Log.inf")));
  EXPECT_EQ(log.Get("Installed", "shared.dat"), "2");

  // Takes shared.dat from 2 to 1, so the file stays; first.dat goes from 1 to 0 and is deleted.
  // Only the second uninstall brings shared.dat to 0.
  ASSERT_EQ(RunUninstall(Path("product/Log.inf"), "first"), 0);
  EXPECT_TRUE(Exists(Path("product/shared.dat")));
  EXPECT_FALSE(Exists(Path("product/first.dat")));
  ASSERT_TRUE(log.Load(Path("product/Log.inf")));
  EXPECT_EQ(log.Get("Installed", "shared.dat"), "1");
  EXPECT_FALSE(log.HasSection("first"));

  ASSERT_EQ(RunUninstall(Path("product/Log.inf"), "second"), 0);
  EXPECT_FALSE(Exists(Path("product/shared.dat")));
}

TEST_F(InstallTest, LoggedNamesCompareWholeNotByPrefix) {
  // a.dll is the beginning of a.dll.bak, which is logged first. A search for part of a name would
  // take a.dll as logged already and leave it out of the list.
  Script(R"([DefaultInstall]
Install=one
[one]
Directory=here
Files=one.files
[here]
Default=FILE,L,)" + Path("product") + R"(
[one.files]
a.dll.bak=a.dll.bak
a.dll=a.dll
)");
  Write(Path("source/a.dll.bak"), "backup");
  Write(Path("source/a.dll"), "library");
  ASSERT_EQ(RunInstall(), 0);
  ProfileFile log;
  ASSERT_TRUE(log.Load(Path("product/Log.inf")));
  EXPECT_EQ(log.Get("one", "Files"), "a.dll.bak,a.dll");
  EXPECT_EQ(log.Get("Installed", "a.dll"), "1");
}

// Fonts: same voice by identity, newer by creation time.
class FontCopyTest : public InstallFixture {
 protected:
  void SetUp() override {
    InstallFixture::SetUp();
    Script(R"([DefaultInstall]
Install=voice
[voice]
Directory=here
Files=voice.files
[here]
Default=FILE,L,)" + Path("voices") + R"(
[voice.files]
Anna.snv=Anna.snv
)");
  }
};

TEST_F(FontCopyTest, ANewerFontOfTheSameNameReplacesAnOlderNeverTheOtherWay) {
  struct Case {
    const char* label;
    snv::CreationTime installed;
    snv::CreationTime offered;
    const char* result;
  };
  // Times compare from the year down: 30 April 23:59 is older than 1 May 12:00 despite its larger
  // day and hour, and January 2024 is newer than December 2023. On equal times the offered file
  // wins.
  const Case cases[] = {
      {"older offered", {2024, 5, 1, 12, 0}, {2024, 4, 30, 23, 59}, "installed"},
      {"a minute newer", {2024, 5, 1, 12, 0}, {2024, 5, 1, 12, 1}, "offered"},
      {"same time", {2024, 5, 1, 12, 0}, {2024, 5, 1, 12, 0}, "offered"},
      {"newer year, earlier month", {2023, 12, 31, 0, 0}, {2024, 1, 1, 0, 0}, "offered"},
  };
  for (const Case& c : cases) {
    // The number is the voice's identity, the same for both; the last text tells afterwards which
    // file is in place.
    WriteFont(Path("voices/Anna.snv"), 1, c.installed, "installed");
    WriteFont(Path("source/Anna.snv"), 1, c.offered, "offered");
    ASSERT_EQ(RunInstall(), 0) << c.label;
    EXPECT_EQ(FontExtra(Path("voices/Anna.snv")), c.result) << c.label;
  }
}

TEST_F(FontCopyTest, AFontIsNotReplacedByAFileThatIsNoFont) {
  WriteFont(Path("voices/Anna.snv"), 1, {2024, 5, 1, 12, 0}, "installed");
  Write(Path("source/Anna.snv"), "not a font");
  // Keeping the installed font is no failure, so the result is 0.
  ASSERT_EQ(RunInstall(), 0);
  EXPECT_EQ(FontExtra(Path("voices/Anna.snv")), "installed");
}

// Both fonts of Anna carry identity 1 under different names, so the older file is removed and not
// left beside the new one. Bernd has identity 2 and notes.txt is no font; neither is touched.
TEST_F(FontCopyTest, ARenamedFontReplacesTheOlderFileOfTheSameVoice) {
  WriteFont(Path("voices/Anna 2023.snv"), 1, {2023, 1, 1, 0, 0}, "old name");
  WriteFont(Path("voices/Bernd.snv"), 2, {2023, 1, 1, 0, 0}, "another voice");
  Write(Path("voices/notes.txt"), "kept");
  WriteFont(Path("source/Anna.snv"), 1, {2024, 1, 1, 0, 0}, "new name");
  ASSERT_EQ(RunInstall(), 0);
  EXPECT_FALSE(Exists(Path("voices/Anna 2023.snv")));
  EXPECT_EQ(FontExtra(Path("voices/Anna.snv")), "new name");
  EXPECT_EQ(FontExtra(Path("voices/Bernd.snv")), "another voice");
  EXPECT_TRUE(Exists(Path("voices/notes.txt")));
}

TEST_F(FontCopyTest, ARenamedFontOlderThanTheInstalledVoiceChangesNothing) {
  WriteFont(Path("voices/Anna 2025.snv"), 1, {2025, 1, 1, 0, 0}, "newer installed");
  WriteFont(Path("source/Anna.snv"), 1, {2024, 1, 1, 0, 0}, "older offered");
  ASSERT_EQ(RunInstall(), 0);
  EXPECT_EQ(FontExtra(Path("voices/Anna 2025.snv")), "newer installed");
  // The name Anna.snv is free, yet nothing is copied, or one voice would lie there twice.
  EXPECT_FALSE(Exists(Path("voices/Anna.snv")));
}

// A version resource's fixed part, as a Windows file carries it.
std::string VersionedFile(uint32_t high, uint32_t low) {
  // The version block does not stand at the start: 64 bytes come before it, so it has to be
  // searched for.
  std::string bytes(64, 'p');
  auto put = [&bytes](uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes += static_cast<char>(value >> (8 * i));
  };
  // The signature of VS_FIXEDFILEINFO and its structure version; the file version follows, upper
  // half first, with the major number in the top 16 bits. 0x00040002 is 4.2.
  put(0xFEEF04BD);
  put(0x00010000);
  put(high);
  put(low);
  bytes += std::string(40, 'q');
  return bytes;
}

TEST_F(InstallTest, AnOlderVersionResourceDoesNotReplaceANewerOne) {
  Script(R"([DefaultInstall]
Install=engine
[engine]
Directory=here
Files=engine.files
[here]
Default=FILE,L,)" + Path("product") + R"(
[engine.files]
SnvSAPI.dll=SnvSAPI.dll
)");
  struct Case {
    const char* label;
    std::string installed;
    std::string offered;
    bool replaced;
  };
  // The upper half decides first: 4.1 with a lower half of 9 is older than 4.2 with 0. An equal
  // version is copied, and so is a file when either side has no version.
  const Case cases[] = {
      {"older major", VersionedFile(0x00040002, 0), VersionedFile(0x00040001, 9), false},
      {"older minor", VersionedFile(0x00040002, 5), VersionedFile(0x00040002, 4), false},
      {"same", VersionedFile(0x00040002, 5), VersionedFile(0x00040002, 5), true},
      {"newer", VersionedFile(0x00040002, 5), VersionedFile(0x00050000, 0), true},
      {"installed has none", "plain", VersionedFile(0x00010000, 0), true},
      {"offered has none", VersionedFile(0x00040002, 5), "plain offered", true},
  };
  for (const Case& c : cases) {
    Write(Path("product/SnvSAPI.dll"), c.installed);
    Write(Path("source/SnvSAPI.dll"), c.offered);
    ASSERT_EQ(RunInstall(), 0) << c.label;
    EXPECT_EQ(Read(Path("product/SnvSAPI.dll")) == c.offered, c.replaced) << c.label;
  }
}

TEST_F(InstallTest, RegistryLinesWriteNumbersDefaultValuesAndRecordWhatToRemove) {
  // NULL stands for a key's default value and 'D5 for the number 5. The word uninstall at the end
  // marks a value for later removal. Short has no data and Other has an unknown root, which does
  // not fail the installation; Again repeats Path and must not be recorded twice.
  Script(R"([DefaultInstall]
Install=reg
[reg]
Friendly=Registry
Directory=here
Registry=reg.values
[here]
Default=FILE,L,)" + Path("product") + R"(
[reg.values]
X=HKLM,Software\A,NULL,'D5
Path=HKCU,Software\B,Where,$DestPath$,uninstall
Default=HKCU,Software\C,NULL,text,uninstall
Short=HKCU,Software\D,Name
Other=HKXX,Software\E,Name,data
Again=HKCU,Software\B,Where,$DestPath$,uninstall
)");
  ASSERT_EQ(RunInstall(), 0);
  EXPECT_EQ(RegistryDword(Root::LocalMachine, "Software\\A", ""), "5");
  EXPECT_EQ(RegistryString(Root::CurrentUser, "Software\\B", "Where"), Path("product"));
  EXPECT_EQ(RegistryString(Root::CurrentUser, "Software\\C", ""), "text");
  EXPECT_FALSE(KeyExists(Root::CurrentUser, "Software\\D"));
  ProfileFile log;
  ASSERT_TRUE(log.Load(Path("product/Log.inf")));
  EXPECT_EQ(log.Get("reg", "Registry"), "reg.$reg");
  // Records are numbered on their own, not by the script's lines: X is not marked, so Path gets 0
  // and Default gets 1. An empty name at the end means the default value.
  EXPECT_EQ(log.Get("reg.$reg", "Path0"), "HKCU,Software\\B,Where");
  EXPECT_EQ(log.Get("reg.$reg", "Path1"), "HKCU,Software\\C,");
  EXPECT_FALSE(log.HasKey("reg.$reg", "Path2"));

  // The extra values show how far removal reaches: for a named value only that value goes, for a
  // default value the whole key.
  SetString(Root::CurrentUser, "Software\\B", "Other", "stays");
  SetString(Root::CurrentUser, "Software\\C", "Other", "goes with the key");
  ASSERT_EQ(RunUninstall(Path("product/Log.inf"), "reg"), 0);
  EXPECT_EQ(RegistryString(Root::CurrentUser, "Software\\B", "Where"), "<none>");
  EXPECT_EQ(RegistryString(Root::CurrentUser, "Software\\B", "Other"), "stays");
  EXPECT_FALSE(KeyExists(Root::CurrentUser, "Software\\C"));
  // Not marked for removal, so it outlives the component.
  EXPECT_EQ(RegistryDword(Root::LocalMachine, "Software\\A", ""), "5");
  ASSERT_TRUE(log.Load(Path("product/Log.inf")));
  EXPECT_FALSE(log.HasSection("reg.$reg"));
}

TEST_F(InstallTest, ADllInUseIsLeftAsRenameForTheRestartThatPutsItInPlace) {
  std::string product = Path("product");
  Script(R"([DefaultInstall]
Friendly=Sonvel
Title=Sonvel Setup
Install=engine,voice
Alias=Snv
[engine]
Friendly=Sonvel Engine
Directory=here
Files=engine.files
Registry=engine.registry
Uninstall=engine.uninstall
[engine.files]
SnvSAPI.dll=SnvSAPI.dll;DllRegisterServer;DllUnregisterServer
[engine.registry]
Path=HKLM,Software\Tervane\Sonvel\SAPI 5,EnginePath,$DestPath$
[engine.uninstall]
Publisher=Tervane
[voice]
Friendly=Sonvel Voice
Directory=here
Files=voice.files
[voice.files]
notes.txt=notes.txt
[here]
Default=FILE,L,)" + product + R"(
)");
  Write(product + "/SnvSAPI.dll", "the old library, loaded");
  PutLibrary(Path("source/SnvSAPI.dll"));
  Write(Path("source/notes.txt"), "notes");
  system_.inUse.insert(product + "/SnvSAPI.dll");
  // 1 asks for a restart. Until then nothing is registered and EnginePath is not written, since
  // both would point to a library that is not yet in place.
  ASSERT_EQ(RunInstall(), 1);

  EXPECT_EQ(Read(product + "/SnvSAPI.dll"), "the old library, loaded");
  EXPECT_TRUE(Exists(product + "/SnvSAPI.dll.rename"));
  EXPECT_TRUE(Exists(product + "/notes.txt.rename"));  // one in use puts all off
  EXPECT_FALSE(Exists(product + "/registered.txt"));
  EXPECT_EQ(RegistryString(Root::LocalMachine, kEngineKey, "EnginePath"), "<none>");
  // Windows runs a RunOnce entry once, at a later start, and drops it. This one starts setup again
  // with Boot.inf as its script.
  std::string command =
      RegistryString(Root::LocalMachine, "Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce", "Sonvel Engine");
  EXPECT_EQ(command, system_.windows + "/SnvSetup.exe /i DefaultInstall /s " + product + "/Boot.inf");
  ProfileFile boot;
  ASSERT_TRUE(boot.Load(product + "/Boot.inf"));
  EXPECT_EQ(boot.Get("DefaultInstall", "Install"), "engine,voice");
  EXPECT_EQ(boot.Get("DefaultInstall", "Alias"), "Snv");
  // The source is now the .rename file while the target name stays; the register function is still
  // to be called.
  EXPECT_EQ(boot.Get("engine.files", "SnvSAPI.dll"), "SnvSAPI.dll.rename;DllRegisterServer;DllUnregisterServer");
  EXPECT_EQ(boot.Get("engine", "DeleteSource"), "1");
  // The destination already found is written out as a literal path, so the restart installs to the
  // same place.
  EXPECT_EQ(boot.Get("here", "Default"), "FILE,LRNC," + product + "/");
  EXPECT_EQ(boot.Get("engine.registry", "Path"), "HKLM,Software\\Tervane\\Sonvel\\SAPI 5,EnginePath,$DestPath$");

  // The restart: the RunOnce command, nothing in use any more.
  system_.inUse.clear();
  std::vector<std::string> words = platform::CommandLineWords(command);
  // The first word is the program itself, which ParseCommandLine is not given.
  words.erase(words.begin());
  EXPECT_EQ(RunSetup(ParseCommandLine(words), system_, ui_), 0);
  EXPECT_EQ(Read(product + "/SnvSAPI.dll"), Read(Path("source/SnvSAPI.dll")));
  EXPECT_FALSE(Exists(product + "/SnvSAPI.dll.rename"));
  EXPECT_EQ(Read(product + "/notes.txt"), "notes");
  EXPECT_FALSE(Exists(product + "/Boot.inf"));
  EXPECT_EQ(Read(product + "/registered.txt"), "DllRegisterServer\n");
  EXPECT_EQ(RegistryString(Root::LocalMachine, kEngineKey, "EnginePath"), product);
  // The key is plain "engine": [DefaultInstall] has an alias, but [engine.uninstall] has none. The
  // next test gives one there and gets "Snv.engine".
  EXPECT_EQ(RegistryString(Root::LocalMachine, std::string(kUninstall) + "\\engine", "UninstallString"),
            system_.windows + "/SnvSetup.exe /u " + product + "/Log.inf engine");
  ProfileFile log;
  ASSERT_TRUE(log.Load(product + "/Log.inf"));
  EXPECT_EQ(log.Get("engine", "Files"), "SnvSAPI.dll;DllUnregisterServer");
  EXPECT_TRUE(ui_.shown.empty());
}

TEST_F(InstallTest, UninstallEntryShortcutsAndGlobalUninstall) {
  std::string product = Path("product");
  Script(R"([DefaultInstall]
Title=Sonvel Setup
Install=engine
Alias=Snv
[engine]
Friendly=Sonvel Engine
Directory=here
Files=engine.files
Shortcuts=menu
Uninstall=engine.uninstall
CheckRunning=reader
[engine.files]
SnvSAPI.dll=SnvSAPI.dll;DllRegisterServer;DllUnregisterServer
[engine.uninstall]
Alias=Snv
Global=1
Publisher=Tervane
[reader]
Friendly=Vorleser
Message=Bitte beenden Sie den Vorleser.|Danach weiter.
Process=reader.exe
[menu]
Title=Sonvel
Entries=web,help
[web]
Title=Homepage
InternetShortcut=1
Path=https://example.invalid/sonvel
IconPath=$DestPath$\sonvel.ico
IconIndex=2
[help]
Title=Hilfe
Path=$DestPath$\help.exe
Argument=--topic start
[here]
Default=FILE,L,)" + product + R"(
)");
  PutLibrary(Path("source/SnvSAPI.dll"));
  // Global=1 also removes other entries under the alias and a dot: Snv.voice belongs to it, while
  // SnvOther only begins with the same letters and has to stay.
  SetString(Root::LocalMachine, std::string(kUninstall) + "\\Snv.voice", "DisplayName", "Sonvel Voice");
  SetString(Root::LocalMachine, std::string(kUninstall) + "\\SnvOther", "DisplayName", "Another product");
  ASSERT_EQ(RunInstall(), 0);

  std::string key = std::string(kUninstall) + "\\Snv.engine";
  EXPECT_EQ(RegistryString(Root::LocalMachine, key, "DisplayName"), "Sonvel Engine");
  EXPECT_EQ(RegistryString(Root::LocalMachine, key, "Publisher"), "Tervane");
  EXPECT_EQ(RegistryString(Root::LocalMachine, key, "UninstallString"),
            system_.windows + "/SnvSetup.exe /u " + product + "/Log.inf engine Snv");
  std::string url = Read(system_.programs + "/Sonvel/Homepage.url");
  // An entry with InternetShortcut=1 becomes a .url file; its icon path has $DestPath$ filled in
  // and the backslash turned round.
  EXPECT_NE(url.find("[InternetShortcut]\r\nURL=https://example.invalid/sonvel\r\nIconIndex=2\r\nIconFile=" + product +
                     "/sonvel.ico"),
            std::string::npos)
      << url;
  std::string link = Read(system_.programs + "/Sonvel/Hilfe.desktop");
  // Quotes enclose only the program; the argument stays outside, or it would be taken as part of
  // the path.
  EXPECT_NE(link.find("Exec=\"" + product + "/help.exe\" --topic start"), std::string::npos) << link;
  ProfileFile log;
  ASSERT_TRUE(log.Load(product + "/Log.inf"));
  EXPECT_EQ(log.Get("engine", "Shortcuts"), "engine.$sh");
  EXPECT_EQ(log.Get("engine.$sh", "Path0"), system_.programs + "/Sonvel");
  // Both entries lie in the one menu folder, which is recorded once.
  EXPECT_FALSE(log.HasKey("engine.$sh", "Path1"));
  // The check is copied into the log with its section, so that the uninstall can find it without
  // the script.
  EXPECT_EQ(log.Get("engine", "CheckRunning"), "reader");
  EXPECT_EQ(log.Get("reader", "Process"), "reader.exe");

  Write(product + "/user notes.txt", "the product's folder goes whole");
  ASSERT_EQ(RunUninstall(product + "/Log.inf", "engine", "Snv"), 0);
  EXPECT_FALSE(Exists(system_.programs + "/Sonvel"));
  EXPECT_FALSE(KeyExists(Root::LocalMachine, key));
  EXPECT_FALSE(KeyExists(Root::LocalMachine, std::string(kUninstall) + "\\Snv.voice"));
  EXPECT_TRUE(KeyExists(Root::LocalMachine, std::string(kUninstall) + "\\SnvOther"));
  EXPECT_FALSE(Exists(product));
}

TEST_F(InstallTest, InfEntriesGoToTheSystemsSetupLibraryAndTheirFailureStopsNothing) {
  Script(R"([DefaultInstall]
Install=drivers
[drivers]
Inf=drivers.inf
[drivers.inf]
First=sonvel.inf
Second=C:\Sonvel\extra.inf
)");
  ASSERT_EQ(RunInstall(), 0);
  // On Windows NT the section name gets .ntx86 added. Two runs with two Inf lines each make the
  // four commands below.
  system_.windowsNt = true;
  ASSERT_EQ(RunInstall(), 0);
  EXPECT_EQ(system_.infCommands, (std::vector<std::string>{
                                     Dir("source") + "|DefaultInstall 132 \"sonvel.inf\"",
                                     Dir("source") + "|DefaultInstall 132 \"C:\\Sonvel\\extra.inf\"",
                                     Dir("source") + "|DefaultInstall.ntx86 132 \"sonvel.inf\"",
                                     Dir("source") + "|DefaultInstall.ntx86 132 \"C:\\Sonvel\\extra.inf\"",
                                 }));
}

TEST_F(InstallTest, AComponentThatCannotBeReadStopsWithItsMessage) {
  struct Case {
    const char* label;
    std::string script;
  };
  // The second component has files, but its single rule reads a registry value that is not there,
  // so no destination is found.
  const Case cases[] = {
      {"missing section", "[DefaultInstall]\nTitle=Sonvel\nInstall=absent\n"},
      {"files without a rule that applies",
       "[DefaultInstall]\nTitle=Sonvel\nInstall=c\n[c]\nFiles=f\nDirectory=d\n[f]\na=a\n[d]\nX=HKCU,L,Software\\None,V\n"},
  };
  for (const Case& c : cases) {
    Script(c.script);
    ui_.shown.clear();
    // Without admin rights even a silent run shows the message; with them it shows none. Both
    // return -1.
    EXPECT_EQ(RunInstall(true, false), -1) << c.label;
    ASSERT_EQ(ui_.Messages().size(), 1u) << c.label;
    EXPECT_EQ(ui_.Messages()[0], "Ein Fehler ist aufgetreten.\nDas Setup wird beendet.\n\nFehlercode: INF(1904)");
    EXPECT_EQ(ui_.shown[0].caption, "Sonvel");
    ui_.shown.clear();
    EXPECT_EQ(RunInstall(true, true), -1) << c.label;
    EXPECT_TRUE(ui_.shown.empty()) << c.label;
  }
}

TEST_F(InstallTest, DialogsAskAndProcessChecksRetryOrIgnore) {
  Script(R"([DefaultInstall]
Title=Sonvel Setup
Friendly=Sonvel 4
Install=engine,extras
ShowComponents=1
[engine]
Friendly=Engine
Requiered=1
CheckRunning=reader
AddOptions=Hilfe lesen,$DestPath$\help.exe,--start
Directory=here
Files=engine.files
[engine.files]
a.txt=a.txt
[extras]
Friendly=Extras
Directory=here
Files=extras.files
[extras.files]
b.txt=b.txt
[reader]
Friendly=Vorleser
Message=Bitte beenden|Sie den Vorleser.
Process=reader.exe
[here]
Default=FILE,L,)" + Path("product") + R"(
)");
  Write(Path("source/a.txt"), "a");
  Write(Path("source/b.txt"), "b");
  system_.running.insert("reader.exe");
  ui_.deselect = {true, true};  // the required one cannot be unchecked
  // Retry asks a second time and Ignore goes on although the reader still runs, hence the two
  // "check" entries below.
  ui_.checkAnswers = {CheckAnswer::Retry, CheckAnswer::Ignore};
  // Ticks the option from AddOptions, which opens help.exe with --start.
  ui_.checkOptions = {true};
  ASSERT_EQ(RunInstall(false, false), 0);
  EXPECT_EQ(ui_.Kinds(), (std::vector<std::string>{"page 102", "check", "check", "progress 107", "hide", "page 105"}));
  // The ! marks the component that cannot be deselected.
  EXPECT_EQ(ui_.shown[0].text, "Engine!,Extras");
  // A | in the script's message becomes a line break.
  EXPECT_EQ(ui_.shown[1].text, "Bitte beenden\nSie den Vorleser.");
  EXPECT_EQ(ui_.shown[1].caption, "Vorleser");
  EXPECT_EQ(ui_.shown[5].text, "Hilfe lesen");
  EXPECT_TRUE(Exists(Path("product/a.txt")));
  EXPECT_FALSE(Exists(Path("product/b.txt")));
  EXPECT_EQ(system_.opened, std::vector<std::string>{Path("product") + "/help.exe --start"});

  ui_.shown.clear();
  ui_.checkAnswers = {CheckAnswer::Abort};
  // 2 is a stop by the user: an abort here, a refused welcome page below.
  EXPECT_EQ(RunInstall(false, false), 2);
  ui_.shown.clear();
  ui_.welcome = false;
  EXPECT_EQ(RunInstall(false, false), 2);
}

TEST_F(InstallTest, HooksAndRegistrationFailuresStopTheInstallation) {
  PutLibrary(Path("source/hooks.so"));
  // Ends in a comma, so the word put after it is the hook's argument.
  std::string base = R"([DefaultInstall]
Install=c
PreRun=hooks.so,Hook,)";
  Script(base + "fail\n[c]\n");
  // The hook's own result, 7 for "fail", becomes that of the installation.
  EXPECT_EQ(RunInstall(), 7);
  EXPECT_EQ(Read(Path("source/hook.txt")), "fail\n");
  Script(base + "fine\n[c]\nPostRun=hooks.so,Hook\n");
  EXPECT_EQ(RunInstall(), 0);
  // The file grows over both runs. PostRun gives its hook no argument, which shows as (null).
  EXPECT_EQ(Read(Path("source/hook.txt")), "fail\nfine\n(null)\n");
  Script("[DefaultInstall]\nInstall=c\n[c]\nPreRun=absent.so,Hook\n");
  EXPECT_EQ(RunInstall(), -1);

  // FailingRegister reports an error and ends the run with -1. In the script after it the named
  // function is not exported at all; that is passed over and the result is 0.
  Script("[DefaultInstall]\nInstall=c\n[c]\nDirectory=d\nFiles=f\n[d]\nX=FILE,L," + Path("product") +
         "\n[f]\nlib.so=hooks.so;FailingRegister\nmissing.so=hooks.so;NoSuchExport\n");
  EXPECT_EQ(RunInstall(), -1);
  Script("[DefaultInstall]\nInstall=c\n[c]\nDirectory=d\nFiles=f\n[d]\nX=FILE,L," + Path("product") +
         "\n[f]\nmissing.so=hooks.so;NoSuchExport\n");
  EXPECT_EQ(RunInstall(), 0);
}

}  // namespace
}  // namespace snvsetup
