#pragma once

#include <string>
#include <vector>

#include "setup/core/ProfileFile.h"

// The log file an installation keeps in its destination directory ("Log.inf"
// unless the component names another): per component section its Friendly,
// Title, Files, Shortcuts, Registry and CheckRunning; in [Installed] how
// many components installed each file; and the lists of shortcut folders
// (<section>.$sh) and registry values (<section>.$reg) to remove.

namespace snvsetup {

inline constexpr const char* kInstalledSection = "Installed";

struct LoggedFile {
  std::string name;
  std::string unregisterEntry;
};

class InstallLog {
 public:
  bool Load(const std::string& path);
  bool Save() const;
  const std::string& Path() const { return path_; }
  ProfileFile& File() { return file_; }
  const ProfileFile& File() const { return file_; }

  // Adds the file to the section's Files list unless an entry names it
  // already; only then the file's counter in [Installed] goes up by one.
  void AddFile(const std::string& section, const std::string& name, const std::string& unregisterEntry);
  std::vector<LoggedFile> Files(const std::string& section) const;

  // How many components installed the file; a missing counter counts 1.
  long Counter(const std::string& name) const;
  void SetCounter(const std::string& name, long count);

  // Path0, Path1, ... of a list section; Add puts the text at the next free
  // number unless it is there already.
  void AddPath(const std::string& listSection, const std::string& text);
  std::vector<std::string> Paths(const std::string& listSection) const;

 private:
  std::string path_;
  ProfileFile file_;
};

}  // namespace snvsetup
