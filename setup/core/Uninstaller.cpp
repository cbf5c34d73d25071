/*
 * Undoes one installed component from what its log recorded: files, registry values, shortcuts,
 * and finally the log section and software-list entry themselves. Uninstall builds one
 * Uninstallation object and runs it once; ReadLog fills the fields that the later steps use. The
 * log is edited in memory as the steps proceed and saved near the end. If the component's entry
 * has a nonzero "Global" value, the rest of the product goes as well.
 */
#include "setup/core/Uninstaller.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/file/FilePath.h"
#include "platform/registry/Registry.h"
#include "setup/core/ExternalCalls.h"
#include "setup/core/InstallLog.h"
#include "setup/core/Messages.h"
#include "setup/core/ProcessChecks.h"
#include "setup/core/RegistryLines.h"
#include "setup/core/ScriptText.h"
#include "setup/core/SetupPaths.h"
#include "setup/core/SetupSystem.h"
#include "setup/core/SetupUi.h"
#include "setup/core/Shortcuts.h"
#include "setup/core/UninstallRegistration.h"

namespace snvsetup {

namespace fs = std::filesystem;
namespace registry = platform::registry;

namespace {

// One uninstall, in the order of its steps.
class Uninstallation {
 public:
  // Keeps references to all three arguments, so they must outlive the object. File names in the
  // log are resolved against the log's own directory.
  Uninstallation(const UninstallRequest& request, SetupSystem& system, SetupUi& ui)
      : request_(request), system_(system), ui_(ui), directory_(DirectoryOf(request.logPath)) {}

  // The order matters. Confirm needs the texts and checks from ReadLog, and the removal steps look
  // up their lists in the component's section, which ForgetComponent deletes. Save comes before
  // RemoveEverything, which deletes the files in the log's directory. A silent run skips the
  // process checks along with the question, since both are in Confirm.
  int Run() {
    if (!ReadLog()) return -1;
    if (!request_.silent && !Confirm()) return 2;
    RemoveFiles();
    RemoveRegistryValues();
    RemoveShortcuts();
    ForgetComponent();
    if (!log_.Save()) return -1;
    if (global_) RemoveEverything();
    return 0;
  }

 private:
  bool ReadLog() {
    if (!FileExists(request_.logPath) || !log_.Load(request_.logPath)) return false;
    const ProfileFile& file = log_.File();
    if (request_.section.empty() || !file.HasSection(request_.section)) return false;
    friendly_ = file.Get(request_.section, "Friendly");
    title_ = file.Get(request_.section, "Title", "Setup");
    for (const std::string& section : SplitFields(file.Get(request_.section, "CheckRunning"))) {
      if (section.empty()) continue;
      checks_.push_back(ProcessCheck{section, file.Get(section, "Friendly"), file.Get(section, "Message"),
                                     file.Get(section, "Process")});
      // A message "A|B" is shown as two lines, as the installer does with its own checks.
      for (char& c : checks_.back().message) {
        if (c == '|') c = '\n';
      }
    }
    registry::Key key;
    uint32_t global = 0;
    std::string text;
    // Read now because ForgetComponent deletes this key. The text form is tried first, since
    // RegisterUninstall writes the script's lines as strings; a number value is accepted too. If
    // the key does not open, global_ stays false.
    if (key.Open(registry::Root::LocalMachine, UninstallKeyPath(request_.section, request_.alias)) ==
        registry::kSuccess) {
      if (key.QueryString("Global", text) == registry::kSuccess) {
        global_ = LeadingNumber(text) != 0;
      } else if (key.QueryDword("Global", global) == registry::kSuccess) {
        global_ = global != 0;
      }
    }
    return true;
  }

  bool Confirm() {
    if (!ui_.AskYesNo(UninstallQuestionText(friendly_), title_)) return false;
    return RunProcessChecks(checks_, system_, ui_);
  }

  // Newest first; a file that other components still count stays.
  void RemoveFiles() {
    std::vector<LoggedFile> files = log_.Files(request_.section);
    for (auto file = files.rbegin(); file != files.rend(); ++file) {
      // A counter of 2 drops to 1 and the file stays; 1 drops to 0 and it is removed. A counter
      // already at 0 would give -1, is stored as 0, and the file is removed as well.
      long count = log_.Counter(file->name) - 1;
      if (count < 0) count = 0;
      log_.SetCounter(file->name, count);
      if (count > 0) continue;
      std::string path = JoinPath(directory_, file->name);
      // The unregister entry has to run while the file still exists, hence before the deletion.
      CallFileEntry(path, file->unregisterEntry, system_);
      system_.ClearAttributes(path);
      // A file that is already gone needs nothing; one that cannot be deleted now is left to the
      // next system start.
      if (FileExists(path) && !RemoveFile(path)) system_.DeleteAtRestart(path);
    }
  }

  void RemoveRegistryValues() {
    std::string list = log_.File().Get(request_.section, "Registry");
    if (list.empty()) return;
    for (const std::string& recorded : log_.Paths(list)) RemoveRecordedValue(recorded);
    // The list goes once it is worked off; the component's section that names it follows in
    // ForgetComponent.
    log_.File().RemoveSection(list);
  }

  void RemoveShortcuts() {
    std::string list = log_.File().Get(request_.section, "Shortcuts");
    if (list.empty()) return;
    RemoveShortcutFolders(log_, list);
    log_.File().RemoveSection(list);
  }

  void ForgetComponent() {
    log_.File().RemoveSection(request_.section);
    for (const ProcessCheck& check : checks_) log_.File().RemoveSection(check.section);
    registry::DeleteTree(registry::Root::LocalMachine, UninstallKeyPath(request_.section, request_.alias));
  }

  // The whole product: every uninstall entry of the alias, and the files of
  // the log's directory with the directory itself.
  void RemoveEverything() {
    // Without an alias the prefix below would be just ".", which identifies no product.
    if (request_.alias.empty()) return;
    registry::Key list;
    if (list.Open(registry::Root::LocalMachine, kUninstallKey) == registry::kSuccess) {
      std::vector<std::string> names;
      std::string name;
      // The names are collected first and deleted afterwards, because deleting a key during the
      // enumeration shifts the indices and would skip entries. Alias "Abc" matches "abc.Main" but
      // not "Abcd.Main".
      for (uint32_t i = 0; list.EnumKeys(i, name) == registry::kSuccess; ++i) {
        if (StartsWithIgnoringCase(name, request_.alias + ".")) names.push_back(name);
      }
      for (const std::string& key : names) list.DeleteSubtree(key);
    }
    std::error_code error;
    std::string folderPath = WithoutTrailingSeparator(directory_);
    fs::path folder = platform::PathFromUtf8(folderPath);
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
      std::error_code ignored;
      // Subdirectories are not entered; one that remains makes the removal of the folder below
      // fail.
      if (!entry->is_regular_file(ignored)) continue;
      std::string path = platform::Utf8FromPath(entry->path());
      system_.ClearAttributes(path);
      if (!RemoveFile(path)) system_.DeleteAtRestart(path);
    }
    // A library that its unregistration left loaded keeps the folder until
    // this process ends; the system removes it at the next start then.
    if (!fs::remove(folder, error) || error) system_.DeleteAtRestart(folderPath);
  }

  const UninstallRequest& request_;
  SetupSystem& system_;
  SetupUi& ui_;
  std::string directory_;
  InstallLog log_;
  std::string friendly_;
  std::string title_;
  // Filled by ReadLog, run by Confirm, and used again by ForgetComponent to delete the check
  // sections.
  std::vector<ProcessCheck> checks_;
  bool global_ = false;
};

}  // namespace

int Uninstall(const UninstallRequest& request, SetupSystem& system, SetupUi& ui) {
  return Uninstallation(request, system, ui).Run();
}

}  // namespace snvsetup
