#pragma once

#include <vector>

#include "setup/core/SetupScript.h"

namespace snvsetup {

class SetupSystem;
class SetupUi;

// For each check whose process runs, its message with Abort, Retry and
// Ignore: Abort ends with false, Retry starts all checks again, Ignore ends
// the checks with true.
bool RunProcessChecks(const std::vector<ProcessCheck>& checks, SetupSystem& system, SetupUi& ui);

}  // namespace snvsetup
