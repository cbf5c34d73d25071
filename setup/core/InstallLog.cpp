/*
 * Keeps the installation log as a ProfileFile: a section's Files list, the counters of installed
 * files, and numbered path lists. Load remembers the path that Save later writes to, and the other
 * methods only change or read the log in memory.
 */
#include "setup/core/InstallLog.h"

#include "setup/core/ScriptText.h"

namespace snvsetup {

namespace {

std::string PathKey(size_t index) { return "Path" + std::to_string(index); }

}  // namespace

bool InstallLog::Load(const std::string& path) {
  path_ = path;
  return file_.Load(path);
}

bool InstallLog::Save() const { return file_.Save(path_); }

void InstallLog::AddFile(const std::string& section, const std::string& name, const std::string& unregisterEntry) {
  // Files splits off the unregister entry, so a name logged as "a.dll;entry" still matches
  // "a.dll".
  std::vector<LoggedFile> files = Files(section);
  for (const LoggedFile& file : files) {
    if (EqualsIgnoringCase(file.name, name)) return;
  }
  // An entry is "name" or "name;unregisterEntry", and entries are joined by commas.
  std::string entry = unregisterEntry.empty() ? name : name + ";" + unregisterEntry;
  std::string list = file_.Get(section, "Files");
  file_.Set(section, "Files", list.empty() ? entry : list + "," + entry);
  // A file without a counter starts from 0 here and gets 1, whereas Counter reads a missing one as
  // 1.
  SetCounter(name, file_.GetNumber(kInstalledSection, name, 0) + 1);
}

std::vector<LoggedFile> InstallLog::Files(const std::string& section) const {
  std::vector<LoggedFile> files;
  for (const std::string& entry : SplitFields(file_.Get(section, "Files"))) {
    std::vector<std::string> parts = SplitFields(entry, ';');
    if (parts.empty() || parts[0].empty()) continue;
    files.push_back(LoggedFile{parts[0], parts.size() > 1 ? parts[1] : std::string()});
  }
  return files;
}

long InstallLog::Counter(const std::string& name) const { return file_.GetNumber(kInstalledSection, name, 1); }

void InstallLog::SetCounter(const std::string& name, long count) {
  file_.Set(kInstalledSection, name, std::to_string(count));
}

void InstallLog::AddPath(const std::string& listSection, const std::string& text) {
  size_t index = 0;
  for (; file_.HasKey(listSection, PathKey(index)); ++index) {
    if (file_.Get(listSection, PathKey(index)) == text) return;
  }
  file_.Set(listSection, PathKey(index), text);
}

std::vector<std::string> InstallLog::Paths(const std::string& listSection) const {
  std::vector<std::string> paths;
  // The first missing number ends the list: with Path0 and Path2 only Path0 is returned, and
  // AddPath would fill Path1.
  for (size_t index = 0; file_.HasKey(listSection, PathKey(index)); ++index) {
    paths.push_back(file_.Get(listSection, PathKey(index)));
  }
  return paths;
}

}  // namespace snvsetup
