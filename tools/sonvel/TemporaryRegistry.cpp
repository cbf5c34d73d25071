/*
 * Builds a private copy of the registry files and points SONVEL_REGISTRY at it for the lifetime of
 * the object. The constructor makes the folder, registers it for removal on a stop, copies the
 * files and only then switches the variable. The destructor goes the other way: variable first,
 * then folder, then the removal entries.
 */
#include "tools/sonvel/TemporaryRegistry.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "platform/registry/Registry.h"
#include "tools/common/PendingFiles.h"

namespace sonvel {

namespace fs = std::filesystem;
namespace reg = platform::registry;

TemporaryRegistry::TemporaryRegistry() {
  std::string user = reg::Directory();
  fs::path base = fs::temp_directory_path();
  std::string pattern = (base / "sonvel-run-XXXXXX").string();
  // mkdtemp replaces the X's in place, so pattern holds the real folder name afterwards.
  if (mkdtemp(pattern.data()) == nullptr)
    throw std::runtime_error("cannot create a temporary registry in " + base.string());
  directory_ = pattern;
  // Before the copying, so that a stop halfway through still finds the folder and its files
  // listed.
  RememberForStops();
  for (reg::Root root : {reg::Root::CurrentUser, reg::Root::LocalMachine, reg::Root::ClassesRoot}) {
    std::string name = std::string(reg::RootName(root)) + ".reg";
    std::error_code error;
    // A root without a file in the user's directory gets no copy.
    if (!user.empty() && fs::exists(fs::path(user) / name, error)) {
      fs::copy_file(fs::path(user) / name, fs::path(directory_) / name, error);
      if (error) {
        // The destructor does not run for a constructor that throws, so the folder and its entries
        // are cleared here.
        fs::remove_all(directory_, error);
        for (int slot : pendingSlots_) tools::PendingFiles::Forget(slot);
        throw std::runtime_error("cannot copy " + (fs::path(user) / name).string());
      }
    }
  }
  const char* previous = std::getenv("SONVEL_REGISTRY");
  hadPrevious_ = previous != nullptr;
  // Copied, because the setenv below may invalidate the pointer from getenv.
  if (hadPrevious_) previous_ = previous;
  setenv("SONVEL_REGISTRY", directory_.c_str(), 1);
}

// The folder and the files the registry keeps in it: each root's file and
// its lock file.
void TemporaryRegistry::RememberForStops() {
  pendingSlots_.push_back(tools::PendingFiles::Remember(directory_, true));
  for (reg::Root root : {reg::Root::CurrentUser, reg::Root::LocalMachine, reg::Root::ClassesRoot}) {
    std::string file = directory_ + "/" + reg::RootName(root) + ".reg";
    pendingSlots_.push_back(tools::PendingFiles::Remember(file));
    pendingSlots_.push_back(tools::PendingFiles::Remember(file + ".lock"));
  }
}

TemporaryRegistry::~TemporaryRegistry() {
  if (hadPrevious_) {
    setenv("SONVEL_REGISTRY", previous_.c_str(), 1);
  } else {
    unsetenv("SONVEL_REGISTRY");
  }
  std::error_code error;
  fs::remove_all(directory_, error);
  // Forgotten only after the removal, so that a stop in between is still covered.
  for (int slot : pendingSlots_) tools::PendingFiles::Forget(slot);
}

}  // namespace sonvel
