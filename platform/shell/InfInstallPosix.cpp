/*
 * Refuses every INF command and names the refused one in the problem text.
 */
#include <string>

#include "platform/shell/InfInstall.h"

namespace platform {

bool InstallInfSection(const std::string&, const std::string& command, std::string& problem) {
  problem = "no system setup library for \"" + command + "\"";
  return false;
}

}  // namespace platform
