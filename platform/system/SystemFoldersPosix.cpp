/*
 * Derives the installer's folders from environment variables, read afresh on each call; the paths
 * are only composed, not created or checked.
 */
#include <cstdlib>
#include <string>

#include "platform/system/SystemFolders.h"

namespace platform {

namespace {

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  // A std::string must not be built from null. Unset and empty variables look the same to the
  // callers, whose fallbacks cover both.
  return value != nullptr ? value : "";
}

}  // namespace

std::string WindowsDirectory() {
  std::string directory = Environment("SONVEL_WINDOWS_DIR");
  if (!directory.empty()) return directory;
  std::string data = Environment("XDG_DATA_HOME");
  if (data.empty()) data = Environment("HOME") + "/.local/share";
  return data + "/sonvel/windows";
}

std::string SystemDirectory() { return WindowsDirectory() + "/system"; }

std::string TemporaryDirectory() {
  std::string directory = Environment("TMPDIR");
  if (directory.empty()) directory = "/tmp";
  // /var/tmp becomes /var/tmp/. The fallback above keeps back() from meeting an empty string.
  if (directory.back() != '/') directory += '/';
  return directory;
}

std::string ProgramsFolder(bool) {
  std::string data = Environment("XDG_DATA_HOME");
  if (data.empty()) data = Environment("HOME") + "/.local/share";
  return data + "/applications";
}

bool IsWindowsNt() { return false; }

}  // namespace platform
