/*
 * Translates between the short root names in scripts and logs and the registry's Root values; what
 * ShortRootName writes, RootFromName reads back.
 */
#include "setup/core/RegistryRoots.h"

#include "setup/core/ScriptText.h"

namespace snvsetup {

using platform::registry::Root;

bool RootFromName(std::string_view name, Root& root) {
  if (EqualsIgnoringCase(name, "HKCU")) {
    root = Root::CurrentUser;
  } else if (EqualsIgnoringCase(name, "HKLM")) {
    root = Root::LocalMachine;
  } else if (EqualsIgnoringCase(name, "HKCR")) {
    root = Root::ClassesRoot;
  } else {
    // The caller's root is left untouched, so the result must be tested first.
    return false;
  }
  return true;
}

const char* ShortRootName(Root root) {
  switch (root) {
    case Root::CurrentUser: return "HKCU";
    case Root::LocalMachine: return "HKLM";
    case Root::ClassesRoot: return "HKCR";
  }
  return "";
}

}  // namespace snvsetup
