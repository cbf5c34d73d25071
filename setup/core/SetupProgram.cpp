/*
 * Runs one call of the setup program from the parsed command line to the process result.
 * SetupRun::Run picks one path: packing step, run after a restart, uninstall or installation. An
 * installation first settles source_ in FindSource, then makes the uninstaller copy, installs, and
 * clears up extracted files before a restart is requested. The later steps read source_,
 * extracted_ and sourceIsOwnDirectory_, so FindSource has to come first.
 */
#include "setup/core/SetupProgram.h"

#include <vector>

#include "platform/shell/ShellLink.h"
#include "setup/core/Archive.h"
#include "setup/core/Extraction.h"
#include "setup/core/Installer.h"
#include "setup/core/Messages.h"
#include "setup/core/Packing.h"
#include "setup/core/ProfileFile.h"
#include "setup/core/SetupPaths.h"
#include "setup/core/SetupScript.h"
#include "setup/core/SetupSystem.h"
#include "setup/core/SetupUi.h"
#include "setup/core/Uninstaller.h"

namespace snvsetup {

namespace {

constexpr const char* kScriptName = "Setup.inf";

// The main flow, in the order of its steps.
class SetupRun {
 public:
  SetupRun(const CommandLine& line, SetupSystem& system, SetupUi& ui)
      : line_(line), system_(system), ui_(ui), program_(system.OwnProgramPath()) {}

  // Packing steps and the run after a restart are taken before the rights are checked;
  // uninstalling and installing need them. With the admin switch the missing rights are reported
  // by the result alone.
  int Run() {
    if (line_.packing != PackingStep::None) return RunPackingStep();
    if (!line_.bootScript.empty()) return RunAfterRestart();
    if (!system_.HasInstallRights()) {
      if (!line_.admin) ui_.ShowMessage(kNoRights, kSetupCaption, MessageIcon::Error);
      return kSetupNoRights;
    }
    if (line_.uninstall) return RunUninstall();
    if (!FindSource()) return kSetupFailed;
    // FindSource must have succeeded by now, since ScriptAlias reads the script from source_. The
    // result is not looked at: an uninstaller that cannot be written does not stop the
    // installation.
    CreateUninstallerCopy(program_, UninstallerPath(ScriptAlias(), system_));
    int result = RunInstallation();
    // Runs whatever the installation returned, and before Restart. Files in the program's own
    // directory are never removed here, as they were not extracted.
    if (!sourceIsOwnDirectory_ && !line_.keepTemporary) RemoveExtractedFiles(source_, extracted_);
    if (result == kInstallRestartNow) return Restart();
    return result;
  }

 private:
  void Fail(const std::string& systemText, SetupError error) {
    if (!line_.admin) ui_.ShowMessage(SetupErrorText(systemText, error), kSetupCaption, MessageIcon::Error);
  }

  int RunPackingStep() {
    std::string problem;
    switch (line_.packing) {
      case PackingStep::Copy:
        // Only this step has its problem text shown and its result mapped to kSetupFailed; the
        // other two hand their own result through.
        if (StartPacking(program_, line_.packingSubdirectory, system_, problem) != 0) {
          Fail(problem, SetupError::PackingCopy);
          return kSetupFailed;
        }
        return 0;
      case PackingStep::Build: return FinishPacking(program_, line_.packingSubdirectory, system_);
      case PackingStep::Delete: return DeletePackingCopy(program_);
      case PackingStep::None: break;
    }
    return 0;
  }

  // After a restart: the files wait in the destination beside "Boot.inf".
  int RunAfterRestart() {
    // Declared first so that it is still alive while Install runs.
    platform::ComApartment com;
    InstallRequest request;
    request.sourceDirectory = DirectoryOf(line_.bootScript);
    request.scriptPath = line_.bootScript;
    request.section = line_.section;
    request.silent = true;
    request.admin = true;
    request.replaceInUseNow = true;
    Install(request, system_, ui_);
    // Deleted only after Install has read it, and whatever Install returned.
    RemoveFile(line_.bootScript);
    return 0;
  }

  int RunUninstall() {
    platform::ComApartment com;
    // Filled by position, so the order has to match the fields of UninstallRequest.
    UninstallRequest request{line_.uninstallLog, line_.uninstallSection, line_.uninstallAlias, line_.silent,
                             line_.admin};
    int result = Uninstall(request, system_, ui_);
    // Other results than -1 and 0 are passed on without a message.
    if (result == -1) Fail({}, SetupError::Uninstall);
    if (result == 0 && !line_.silent) ui_.ShowMessage(kUninstallDone, kSetupCaption, MessageIcon::Warning);
    return result;
  }

  bool FindSource() {
    FileBytes self;
    // The layout is read only if the program could be opened; otherwise it counts as unmarked and
    // its own directory becomes the source.
    bool marked = self.Open(program_) && ReadInstallerLayout(self).marked;
    if (!line_.extract || !marked) {
      source_ = DirectoryOf(program_);
      sourceIsOwnDirectory_ = true;
      return true;
    }
    std::string problem;
    if (!CreateTemporaryDirectory(system_.TemporaryDirectory(), source_, problem)) {
      Fail(problem, SetupError::TemporaryDirectory);
      return false;
    }
    if (!line_.silent) ui_.ShowProgress(104, kInitialising);
    bool extracted = ExtractArchive(program_, source_, extracted_, problem);
    // Hidden before the result is tested, so the progress display is gone on failure too, ahead of
    // the message.
    if (!line_.silent) ui_.HideProgress();
    if (!extracted) {
      // Run returns at once when FindSource fails and never reaches its own clearing up, so it has
      // to happen here.
      RemoveExtractedFiles(source_, extracted_);
      Fail(problem, SetupError::Extraction);
      return false;
    }
    return true;
  }

  // A missing script or key gives an empty alias, not a failure.
  std::string ScriptAlias() const {
    ProfileFile script;
    script.Load(JoinPath(source_, kScriptName));
    return script.Get(line_.section, "Alias");
  }

  int RunInstallation() {
    platform::ComApartment com;
    InstallRequest request;
    request.sourceDirectory = source_;
    request.scriptPath = JoinPath(source_, kScriptName);
    request.section = line_.section;
    request.silent = line_.silent;
    request.admin = line_.admin;
    int result = Install(request, system_, ui_);
    // Other results, such as kInstallRestartNow, go back to Run without a message.
    if (result == kInstallFailed) Fail({}, SetupError::Installation);
    return result;
  }

  int Restart() {
    std::string problem;
    system_.RestartSystem(problem);
    return kSetupRestarting;
  }

  const CommandLine& line_;
  SetupSystem& system_;
  SetupUi& ui_;
  std::string program_;
  std::string source_;
  bool sourceIsOwnDirectory_ = false;
  std::vector<std::string> extracted_;
};

}  // namespace

int RunSetup(const CommandLine& line, SetupSystem& system, SetupUi& ui) { return SetupRun(line, system, ui).Run(); }

bool CreateUninstallerCopy(const std::string& program, const std::string& uninstaller) {
  // Comes before any writing: when the running program is itself the installed uninstaller, there
  // is nothing to copy and the call succeeds.
  if (SameFile(program, uninstaller)) return true;
  std::string bytes;
  if (!ReadWholeFile(program, bytes)) return false;
  MemoryBytes file(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  InstallerLayout layout = ReadInstallerLayout(file);
  std::vector<uint8_t> stub(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(StubLength(layout, bytes.size())));
  // FindSource extracts only from a marked program, so a copy without the marker works from its
  // own directory.
  ClearMarker(stub);
  if (!CreateDirectories(DirectoryOf(uninstaller))) return false;
  if (!WriteWholeFile(uninstaller, stub.data(), stub.size())) return false;
  // WriteWholeFile puts a newly created file in place, which does not have the program's
  // permissions by itself.
  CopyPermissions(program, uninstaller);
  return true;
}

}  // namespace snvsetup
