/*
 * Carries out the installation of one component. ComponentInUse tells whether a file to be
 * replaced is locked; InstallComponent reads the answer from component.inUse and does not work it
 * out itself, so the flag must be set beforehand. With the flag clear, files go straight to their
 * destination and are registered and logged. With it set, they are copied beside it under the
 * rename suffix, and the boot script and RunOnce entry take over the rest.
 */
#include "setup/core/ComponentInstaller.h"

#include <filesystem>
#include <system_error>

#include "platform/file/FilePath.h"
#include "setup/core/BootScript.h"
#include "setup/core/CopyDecision.h"
#include "setup/core/ExternalCalls.h"
#include "setup/core/InstallLog.h"
#include "setup/core/RegistryLines.h"
#include "setup/core/ScriptText.h"
#include "setup/core/SetupPaths.h"
#include "setup/core/SetupSystem.h"
#include "setup/core/Shortcuts.h"
#include "setup/core/UninstallRegistration.h"
#include "setup/core/Variables.h"

namespace snvsetup {

namespace fs = std::filesystem;

// The values that script texts may refer to, built afresh at each use from the component and the
// context. The two directories come without a trailing separator.
Variables ComponentVariables(const InstallContext& context, const Component& component) {
  SetupSystem& system = context.system;
  Variables variables;
  variables.destPath = WithoutTrailingSeparator(component.destination);
  variables.sourcePath = WithoutTrailingSeparator(system.ShortPath(context.script.sourceDirectory));
  variables.logFile = system.ShortPath(component.LogPath());
  variables.section = component.section;
  variables.friendly = component.friendly;
  variables.uninstallFile = system.ShortPath(context.uninstaller);
  return variables;
}

namespace {

// Overwrites an existing target; errors come back as false instead of an exception.
bool CopyFile(const std::string& source, const std::string& target) {
  std::error_code error;
  fs::copy_file(platform::PathFromUtf8(source), platform::PathFromUtf8(target), fs::copy_options::overwrite_existing,
                error);
  return !error;
}

// One component's installation, step by step.
class ComponentInstallation {
 public:
  ComponentInstallation(InstallContext& context, Component& component)
      : context_(context), component_(component), system_(context.system) {}

  // The order matters: PreRun comes before anything is written, and PostRun sees the finished
  // state. A -1 leaves the steps already done in place, as nothing is rolled back here.
  int Run() {
    if (RunHook(component_.preRun, context_.script.sourceDirectory, system_) != 0) return -1;
    if (!OpenLog()) return -1;
    // The boot script is loaded, not started empty, so entries already in it stay when this
    // component's are added.
    if (component_.inUse && !boot_.Load(component_.BootPath())) return -1;
    for (const ScriptFile& file : component_.files) {
      if (!InstallFile(file)) return -1;
    }
    if (component_.inUse) {
      if (!LeaveForRestart()) return -1;
    } else {
      RegisterEverythingElse();
    }
    if (!SaveLog()) return -1;
    if (RunHook(component_.postRun, context_.script.sourceDirectory, system_) != 0) return -1;
    OfferOption();
    return 0;
  }

 private:
  // The log lives in the destination; a component without one (no files,
  // no rule) records nothing.
  bool OpenLog() {
    if (component_.destination.empty()) return true;
    if (!CreateDirectories(component_.destination) || !log_.Load(component_.LogPath())) return false;
    log_.File().Set(component_.section, "Friendly", component_.friendly);
    log_.File().Set(component_.section, "Title", context_.script.title);
    return log_.Save();
  }

  // Without a destination the log was never loaded, so there is nothing to save and that counts as
  // success.
  bool SaveLog() { return component_.destination.empty() || log_.Save(); }

  bool InstallFile(const ScriptFile& file) {
    std::string source = context_.script.sourceDirectory + file.sourceName;
    std::string destination = component_.destination + file.destinationName;
    // For a destination "a.dll" in use this is "a.dll.rename", so the locked file is not touched.
    std::string target = component_.inUse ? destination + kRenameSuffix : destination;
    // A read-only leftover under this name would make the overwrite fail.
    system_.ClearAttributes(target);
    // A file in use is judged against the one it is to replace at restart.
    CopyDecision decision = DecideCopy(source, destination, system_);
    if (decision.copy && !CopyInto(source, target, decision, file)) return false;
    // This also runs when the decision was not to copy: the source is then of no more use either.
    if (component_.deleteSource) RemoveFile(source);
    return true;
  }

  bool CopyInto(const std::string& source, const std::string& target, const CopyDecision& decision,
                const ScriptFile& file) {
    // These are fonts of the same voice under other names; left in place, they would stand beside
    // the new one.
    for (const std::string& older : decision.replacedFonts) RemoveFile(older);
    if (!CopyFile(source, target)) return false;
    // The copy can bring the source's attributes along, such as read-only, so they are cleared
    // again.
    system_.ClearAttributes(target);
    if (component_.inUse) {
      // Registering and logging wait for the restart, because the file does not have its final
      // name yet.
      AddBootFile(boot_, component_, file);
      return true;
    }
    // Only an export that answers a failure stops the installation; a file without the named
    // export counts as Skipped and goes on.
    if (CallFileEntry(target, file.registerEntry, system_) == CallResult::Failed) return false;
    log_.AddFile(component_.section, file.destinationName, file.unregisterEntry);
    // Saving after each file keeps the log on disk in step with the files copied, even if a later
    // one fails.
    return SaveLog();
  }

  bool LeaveForRestart() {
    AddRunOnce(component_, context_.script.section, context_.uninstaller, system_);
    CopyComponentToBoot(boot_, context_.script, component_);
    AddBootTopSection(boot_, context_.script, component_);
    return boot_.Save(component_.BootPath());
  }

  // Registry, shortcuts, Inf entries and the uninstall entry: their
  // failures do not stop the installation.
  void RegisterEverythingElse() {
    Variables variables = ComponentVariables(context_, component_);
    const ProfileFile& script = context_.script.file;
    WriteRegistryLines(script, component_.registrySection, variables, component_.section, log_);
    CreateShortcuts(component_, variables, system_, log_);
    RunInfEntries();
    // Both are needed: the section to work from, and the destination because the log lives there.
    if (!component_.uninstallSection.empty() && !component_.destination.empty()) {
      RegisterUninstall(script, component_, context_.uninstaller, system_, log_);
    }
  }

  // The entry's text goes to the system unchanged; a relative name is found
  // in the source directory, which is the current one meanwhile.
  void RunInfEntries() {
    if (component_.infSection.empty()) return;
    ScopedCurrentDirectory here(context_.script.sourceDirectory);
    const char* section = system_.IsWindowsNt() ? "DefaultInstall.ntx86" : "DefaultInstall";
    for (const ProfileLine& line : context_.script.file.Lines(component_.infSection)) {
      // On Windows NT a value of voice.inf gives: DefaultInstall.ntx86 132 "voice.inf". The quotes
      // keep a path with blanks together.
      std::string command = std::string(section) + " 132 \"" + line.value + "\"";
      std::string problem;
      system_.InstallInfSection(context_.script.sourceDirectory, command, problem);
    }
  }

  void OfferOption() {
    std::vector<std::string> fields = SplitFields(component_.addOptions);
    if (fields.empty() || fields[0].empty()) return;
    Variables variables = ComponentVariables(context_, component_);
    // The three lists run in parallel, so each gets one element even when a field is missing.
    // "Read me,readme.txt" adds a text, a program and an empty argument string.
    context_.optionTexts.push_back(fields[0]);
    context_.optionPrograms.push_back(fields.size() > 1 ? NativePath(Expand(fields[1], variables)) : std::string());
    context_.optionArguments.push_back(fields.size() > 2 ? Expand(fields[2], variables) : std::string());
  }

  InstallContext& context_;
  Component& component_;
  SetupSystem& system_;
  InstallLog log_;
  ProfileFile boot_;
};

}  // namespace

bool ComponentInUse(const InstallContext& context, const Component& component) {
  for (const ScriptFile& file : component.files) {
    std::string destination = component.destination + file.destinationName;
    // A missing destination cannot be locked.
    if (!FileExists(destination)) continue;
    // A file that would not be copied may stay locked without forcing a restart. DecideCopy
    // changes nothing on disk, so InstallFile can ask it again later.
    if (!DecideCopy(context.script.sourceDirectory + file.sourceName, destination, context.system).copy) continue;
    // Otherwise a file that is merely read-only would fail the open test and pass for one in use.
    context.system.ClearAttributes(destination);
    if (!context.system.CanOpenForUpdate(destination)) return true;
  }
  return false;
}

int InstallComponent(InstallContext& context, Component& component) {
  return ComponentInstallation(context, component).Run();
}

}  // namespace snvsetup
