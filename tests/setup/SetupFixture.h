#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/fonts/ContainerHeader.h"
#include "platform/registry/Registry.h"
#include "setup/core/SetupSystem.h"
#include "setup/core/SetupUi.h"
#include "tests/platform/RegistryFixture.h"

namespace snvsetup {

// The system as a test sets it up: its folders inside the test's own
// directory, rights, files in use, drive types and processes as given, and
// programs recorded instead of started.
class TestSystem : public SetupSystem {
 public:
  std::string program;
  std::string windows;
  std::string temporary;
  std::string programs;
  bool rights = true;
  bool windowsNt = false;
  std::set<std::string> inUse;
  std::map<std::string, platform::DriveType> drives;  // path prefix -> type
  std::set<std::string> running;
  std::vector<std::string> started;  // "program arguments"
  std::vector<std::string> opened;
  int restarts = 0;

  std::string OwnProgramPath() override { return program; }
  bool HasInstallRights() override { return rights; }
  bool IsWindowsNt() override { return windowsNt; }
  std::string WindowsDirectory() override { return windows; }
  std::string SystemDirectory() override { return windows + "/system"; }
  std::string TemporaryDirectory() override { return temporary; }
  std::string ProgramsFolder(bool) override { return programs; }
  platform::DriveType DriveTypeOf(const std::string& path) override;
  bool CanOpenForUpdate(const std::string& path) override { return inUse.count(path) == 0; }
  bool IsProcessRunning(const std::string& name) override { return running.count(name) != 0; }
  bool StartProgram(const std::string& target, const std::string& arguments, const std::string&, bool, uint32_t*,
                    std::string&) override {
    started.push_back(target + " " + arguments);
    return true;
  }
  bool OpenWithShell(const std::string& target, const std::string& arguments) override {
    opened.push_back(target + " " + arguments);
    return true;
  }
  std::vector<std::string> infCommands;  // "<directory>|<command>"
  bool InstallInfSection(const std::string& directory, const std::string& command, std::string&) override {
    infCommands.push_back(directory + "|" + command);
    return false;
  }
  bool RestartSystem(std::string&) override {
    ++restarts;
    return true;
  }
};

// Answers from a list, and everything shown in order.
class RecordingUi : public SetupUi {
 public:
  struct Shown {
    std::string what;  // "message", "yesno", "check", "progress 104", "page 110", ...
    std::string text;
    std::string caption;
  };
  std::vector<Shown> shown;
  bool welcome = true;
  bool yes = true;
  bool restart = false;
  std::deque<CheckAnswer> checkAnswers;
  std::vector<bool> deselect;  // for page 102, by index
  std::vector<bool> checkOptions;

  void ShowMessage(const std::string& text, const std::string& caption, MessageIcon) override {
    shown.push_back({"message", text, caption});
  }
  bool AskYesNo(const std::string& text, const std::string& caption) override {
    shown.push_back({"yesno", text, caption});
    return yes;
  }
  CheckAnswer AskAbortRetryIgnore(const std::string& text, const std::string& caption) override {
    shown.push_back({"check", text, caption});
    CheckAnswer answer = checkAnswers.empty() ? CheckAnswer::Abort : checkAnswers.front();
    if (!checkAnswers.empty()) checkAnswers.pop_front();
    return answer;
  }
  void ShowProgress(int id, const std::string& caption) override {
    shown.push_back({"progress " + std::to_string(id), "", caption});
  }
  void HideProgress() override { shown.push_back({"hide", "", ""}); }
  bool Welcome(const PageHeader& header) override {
    shown.push_back({"page 110", header.friendly, header.title});
    return welcome;
  }
  bool SelectComponents(const PageHeader& header, std::vector<ComponentChoice>& components) override;
  void Success(const PageHeader& header, std::vector<OptionChoice>& options) override;
  bool AskRestart(const PageHeader& header) override {
    shown.push_back({"page 106", header.friendly, header.title});
    return restart;
  }

  std::vector<std::string> Kinds() const;
  std::vector<std::string> Messages() const;
};

// A test's own registry and folders: source, destinations, Windows
// directory, temporary path and program menu.
class SetupFixture : public RegistryFixture {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::string Path(const std::string& relative) const { return root_ + "/" + relative; }
  std::string Dir(const std::string& relative) const { return root_ + "/" + relative + "/"; }
  static void Write(const std::string& path, const std::string& text);
  static std::string Read(const std::string& path);
  static bool Exists(const std::string& path);
  // A speech font whose identity's first byte is `voice`, created at the
  // given time; `extra` goes into a leaf so that two fonts can differ.
  static void WriteFont(const std::string& path, uint8_t voice, const snv::CreationTime& time,
                        const std::string& extra = {});
  static std::string FontExtra(const std::string& path);

  // The registry's string or number, or "<none>".
  static std::string RegistryString(platform::registry::Root root, const std::string& key, const std::string& name);
  static std::string RegistryDword(platform::registry::Root root, const std::string& key, const std::string& name);
  static bool KeyExists(platform::registry::Root root, const std::string& key);

  std::string root_;
  TestSystem system_;
  RecordingUi ui_;
};

}  // namespace snvsetup
