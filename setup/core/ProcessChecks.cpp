/*
 * Goes through the checks in order and asks the user about the first process found running, until
 * a full pass finds none or an answer ends it.
 */
#include "setup/core/ProcessChecks.h"

#include "setup/core/SetupSystem.h"
#include "setup/core/SetupUi.h"

namespace snvsetup {

bool RunProcessChecks(const std::vector<ProcessCheck>& checks, SetupSystem& system, SetupUi& ui) {
  for (;;) {
    bool retry = false;
    for (const ProcessCheck& check : checks) {
      if (check.process.empty() || !system.IsProcessRunning(check.process)) continue;
      CheckAnswer answer = ui.AskAbortRetryIgnore(check.message, check.friendly);
      if (answer == CheckAnswer::Abort) return false;
      if (answer == CheckAnswer::Ignore) return true;
      retry = true;
      // Leaving the pass makes the next one start at the first check, so processes passed earlier
      // are looked at again.
      break;
    }
    if (!retry) return true;
  }
}

}  // namespace snvsetup
