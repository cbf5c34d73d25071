#include "fontmanager/core/DataDirectory.h"

#include <filesystem>

#include "engine/sapi/EngineDataDirectory.h"
#include "platform/registry/Registry.h"

namespace fontmanager {

namespace reg = platform::registry;

namespace {

bool EndsInSeparator(const std::string& directory) {
  char last = directory.back();
  return last == static_cast<char>(std::filesystem::path::preferred_separator) || last == '/';
}

}  // namespace

std::string WithTrailingSeparator(const std::string& directory) {
  if (directory.empty() || EndsInSeparator(directory)) return directory;
  return directory + static_cast<char>(std::filesystem::path::preferred_separator);
}

std::string FontDataDirectory() {
  reg::Key key;
  // Only a current-user key that cannot be opened sends us to the
  // machine's: one without the value means no fonts.
  if (key.Open(reg::Root::CurrentUser, snv::EngineDataDirectory::KeyPath) != reg::kSuccess &&
      key.Open(reg::Root::LocalMachine, snv::EngineDataDirectory::KeyPath) != reg::kSuccess) {
    return {};
  }
  std::string directory;
  if (key.QueryString(snv::EngineDataDirectory::ValueName, directory) != reg::kSuccess) return {};
  return WithTrailingSeparator(directory);
}

}  // namespace fontmanager
