#pragma once

#include <string>
#include <vector>

#include "fontmanager/core/CommandLine.h"

// The font manager without its dialog: "/s" and "/s /u".

namespace fontmanager {

// Carries out a silent mode; returns what went wrong, one line each (empty
// on success). Without a data directory the own tokens are still deleted,
// no voice is registered, and that is a problem to report.
std::vector<std::string> RunSilently(RunMode mode);

}  // namespace fontmanager
