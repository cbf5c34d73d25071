/*
 * Carries out one installation from the script to the final result code. Install creates the
 * script object and an Installation that works on it, and Run takes the steps in a fixed order:
 * load the script, run the first hook, read the components, ask the user, look for files in use,
 * install, run the last hook and finish. The steps share the script's component list, whose
 * selected and inUse flags are set by earlier steps and read by later ones, and the context, which
 * is passed on to the component functions. A step that fails or is cancelled ends the run with its
 * own code.
 */
#include "setup/core/Installer.h"

#include "setup/core/ComponentInstaller.h"
#include "setup/core/ExternalCalls.h"
#include "setup/core/Messages.h"
#include "setup/core/ProcessChecks.h"
#include "setup/core/ScriptText.h"
#include "setup/core/SetupPaths.h"
#include "setup/core/SetupSystem.h"

namespace snvsetup {

namespace {

constexpr size_t kListedComponents = 20;
constexpr size_t kOfferedOptions = 4;

// One installation, in the order of its steps.
class Installation {
 public:
  // The context refers to the same script object as script_, so what the steps read into the
  // script is visible through both.
  Installation(const InstallRequest& request, SetupScript& script, SetupSystem& system, SetupUi& ui)
      : request_(request), script_(script), context_{script, system, ui, {}, request.replaceInUseNow, {}, {}, {}} {}

  int Run() {
    if (!LoadScript()) return kInstallFailed;
    // The hook runs before any component is read, and a result other than 0 becomes the result of
    // the whole installation.
    if (long result = RunHook(script_.preRun, script_.sourceDirectory, context_.system); result != 0) {
      return static_cast<int>(result);
    }
    if (!ReadComponents()) return kInstallFailed;
    // A silent run skips the selection and the process checks, so components keep the selected
    // flag they had after reading.
    if (!script_.silent && !AskUser()) return kInstallCancelled;
    if (!script_.silent) context_.ui.ShowProgress(107, script_.title);
    // This must follow AskUser, because only selected components are examined, and precede
    // InstallComponents, which reads the inUse flags.
    if (!request_.replaceInUseNow) FindFilesInUse();
    int result = InstallComponents();
    if (!script_.silent) context_.ui.HideProgress();
    // The progress display is hidden before this return, so a failed installation does not leave
    // it open.
    if (result != kInstallDone) return result;
    // The components are already installed at this point, and a failing hook changes only the
    // result and skips Finish.
    if (long post = RunHook(script_.postRun, script_.sourceDirectory, context_.system); post != 0) {
      return static_cast<int>(post);
    }
    return Finish();
  }

 private:
  bool LoadScript() {
    // The directory and section are set before ReadTopSection gets the script, and script_.alias
    // is read only after that call.
    script_.sourceDirectory = request_.sourceDirectory;
    script_.section = request_.section;
    if (!FileExists(request_.scriptPath) || !script_.file.Load(request_.scriptPath)) return false;
    ReadTopSection(script_, request_.silent, request_.admin);
    context_.uninstaller = UninstallerPath(script_.alias, context_.system);
    return true;
  }

  bool ReadComponents() {
    // Components are kept in the order of the Install list, which is also the order of
    // installation. Empty fields, as in "A,,B", are skipped.
    for (const std::string& section : SplitFields(script_.file.Get(script_.section, "Install"))) {
      if (section.empty()) continue;
      Component component;
      if (!ReadComponent(script_, section, context_.system, component)) {
        // With admin set, the failure is reported through the return value alone.
        if (!script_.admin) {
          context_.ui.ShowMessage(ScriptErrorText(kUnreadableComponent), script_.title, MessageIcon::Error);
        }
        return false;
      }
      script_.components.push_back(std::move(component));
    }
    return true;
  }

  PageHeader Header() const { return PageHeader{script_.title, script_.friendly, script_.iconPath}; }

  bool AskUser() {
    if (!(script_.showComponents ? SelectComponents() : context_.ui.Welcome(Header()))) return false;
    // The checks of all selected components form one list, so an Ignore answer ends the checks of
    // later components too.
    std::vector<ProcessCheck> checks;
    for (const Component& component : script_.components) {
      if (component.selected) checks.insert(checks.end(), component.checks.begin(), component.checks.end());
    }
    return RunProcessChecks(checks, context_.system, context_.ui);
  }

  // The first components in a check-box list; those beyond it stay selected.
  bool SelectComponents() {
    std::vector<ComponentChoice> choices;
    for (size_t i = 0; i < script_.components.size() && i < kListedComponents; ++i) {
      const Component& component = script_.components[i];
      choices.push_back(ComponentChoice{component.friendly, component.required, true});
    }
    if (!context_.ui.SelectComponents(Header(), choices)) return false;
    // choices[i] belongs to components[i], since both lists start at 0. With 25 components,
    // numbers 20 to 24 are not offered and keep their flag. A required component stays selected
    // whatever the answer was.
    for (size_t i = 0; i < choices.size(); ++i) {
      script_.components[i].selected = choices[i].selected || script_.components[i].required;
    }
    return true;
  }

  // One component in use puts them all off until the restart.
  void FindFilesInUse() {
    bool anyInUse = false;
    for (const Component& component : script_.components) {
      if (component.selected && ComponentInUse(context_, component)) anyInUse = true;
    }
    // The flag goes to each selected component, even one whose own files are free, so that they
    // are all treated alike.
    for (Component& component : script_.components) component.inUse = anyInUse && component.selected;
  }

  int InstallComponents() {
    for (Component& component : script_.components) {
      if (!component.selected) continue;
      // The first failure stops the loop. Components installed before it are not undone here.
      if (InstallComponent(context_, component) != 0) return kInstallFailed;
      if (component.inUse) inUse_ = true;
    }
    return kInstallDone;
  }

  int Finish() {
    // Options are offered only when no restart is due.
    if (!inUse_ && !script_.reboot) {
      if (!script_.silent) OfferOptions();
      return kInstallDone;
    }
    if (script_.admin) return kInstallNeedsRestart;
    return context_.ui.AskRestart(Header()) ? kInstallRestartNow : kInstallNeedsRestart;
  }

  void OfferOptions() {
    std::vector<OptionChoice> options;
    for (size_t i = 0; i < context_.optionTexts.size() && i < kOfferedOptions; ++i) {
      options.push_back(OptionChoice{context_.optionTexts[i], false});
    }
    context_.ui.Success(Header(), options);
    for (size_t i = 0; i < options.size(); ++i) {
      // The option lists of the context are parallel: index i must name the same option in the
      // texts, programs and arguments.
      if (options[i].checked && !context_.optionPrograms[i].empty()) {
        context_.system.OpenWithShell(context_.optionPrograms[i], context_.optionArguments[i]);
      }
    }
  }

  // Held by reference, so the request must outlive this object, as it does within Install.
  const InstallRequest& request_;
  SetupScript& script_;
  InstallContext context_;
  bool inUse_ = false;
};

}  // namespace

std::string UninstallerPath(const std::string& alias, SetupSystem& system) {
  return JoinPath(system.WindowsDirectory(), UninstallerName(alias));
}

int Install(const InstallRequest& request, SetupSystem& system, SetupUi& ui) {
  SetupScript script;
  return Installation(request, script, system, ui).Run();
}

}  // namespace snvsetup
