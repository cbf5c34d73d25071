/*
 * Turns each silent mode into registration calls and hands back their problems as text.
 */
#include "fontmanager/core/SilentRun.h"

#include "engine/sapi/EngineDataDirectory.h"
#include "fontmanager/core/DataDirectory.h"
#include "fontmanager/core/Registration.h"

namespace fontmanager {

std::vector<std::string> RunSilently(RunMode mode) {
  if (mode == RunMode::SilentRemoval) return DescribeProblems(RemoveOwnVoices());
  std::string directory = FontDataDirectory();
  std::vector<std::string> problems = DescribeProblems(RegisterKnownVoices(directory));
  // Registration ran even with an empty directory so that the old tokens go; the missing directory
  // is then reported last.
  if (directory.empty()) {
    problems.push_back(std::string("no data directory: the registry has no ") + snv::EngineDataDirectory::ValueName +
                       " below " + snv::EngineDataDirectory::KeyPath + "; no voice was registered");
  }
  return problems;
}

}  // namespace fontmanager
