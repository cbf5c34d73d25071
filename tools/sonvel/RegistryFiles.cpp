/*
 * Checks the registry's three roots before a command relies on them, and puts the result of a
 * failed registration into words. Both lean on the registry's own account: LastProblem for a file
 * that cannot be read, Directory for a result that points at where the files are kept.
 */
#include "tools/sonvel/RegistryFiles.h"

#include <stdexcept>

#include "platform/registry/Registry.h"
#include "tools/enginehost/EngineLibrary.h"

namespace sonvel {

namespace reg = platform::registry;

void RequireReadableRegistry() {
  for (reg::Root root : {reg::Root::CurrentUser, reg::Root::LocalMachine, reg::Root::ClassesRoot}) {
    // Opening any key below the root reads its whole file.
    reg::Key key;
    // Only damaged data ends the run. Another failure, such as a root without this key, is passed
    // over, since the key itself is not used.
    if (key.Open(root, "SOFTWARE") == reg::kInvalidData) throw std::runtime_error(reg::LastProblem());
  }
}

std::string RegistrationProblem(HRESULT result) {
  struct Meaning {
    HRESULT result;
    const char* words;
    const char* registryFault;  // what it says about the registry, or nullptr
  };
  static const Meaning meanings[] = {
      {static_cast<HRESULT>(0x80070005u), "access denied", "the registry files cannot be written in "},
      {static_cast<HRESULT>(0x80070002u), "not found", "the registry directory cannot be made: "},
      {static_cast<HRESULT>(0x80070003u), "path not found", "the registry directory cannot be made: "},
      {static_cast<HRESULT>(0x8007000Du), "damaged data", "a registry file cannot be read in "},
      {static_cast<HRESULT>(0x8007000Eu), "out of memory", nullptr},
      {static_cast<HRESULT>(0x80070057u), "invalid argument", nullptr},
      {static_cast<HRESULT>(0x80004005u), "unspecified failure", nullptr},
  };
  std::string text = HresultText(result);
  for (const Meaning& meaning : meanings) {
    // 0x80070057 has no registry fault and ends as "invalid argument (...)"; 0x80070005 goes on to
    // name the directory.
    if (meaning.result != result) continue;
    std::string words = std::string(meaning.words) + " (" + text + ")";
    if (meaning.registryFault == nullptr) return words;
    std::string directory = reg::Directory();
    return words + ": " + meaning.registryFault + (directory.empty() ? "(no registry directory)" : directory);
  }
  // A result outside the table is still shown in its HresultText form.
  return "error " + text;
}

}  // namespace sonvel
