/*
 * Gives an installer a fresh directory, fills it from the archive the installer carries, and
 * clears it afterwards. CreateTemporaryDirectory comes first and its result goes to
 * ExtractArchive. The list of names that call fills is what RemoveExtractedFiles later deletes, so
 * it should be kept even when extraction fails halfway.
 */
#include "setup/core/Extraction.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "platform/file/FilePath.h"
#include "setup/core/ScriptText.h"
#include "setup/core/SetupPaths.h"

namespace snvsetup {

namespace fs = std::filesystem;

std::string TemporaryDirectoryName(const std::string& temporaryPath, int counter) {
  char name[16];
  std::snprintf(name, sizeof name, "~STP%04d", counter);
  // Nothing is put between the two, so the path must end with its separator. Counter 42 gives
  // "~STP0042".
  return temporaryPath + name;
}

bool CreateTemporaryDirectory(const std::string& temporaryPath, std::string& directory, std::string& problem) {
  std::error_code error;
  if (!temporaryPath.empty()) fs::create_directories(platform::PathFromUtf8(temporaryPath), error);
  for (int counter = 0; counter <= 9999; ++counter) {
    std::string candidate = TemporaryDirectoryName(temporaryPath, counter);
    fs::path folder = platform::PathFromUtf8(candidate);
    // symlink_status does not follow links, so a link whose target is gone still counts as a taken
    // name.
    if (fs::exists(fs::symlink_status(folder, error))) continue;
    // create_directory answers false for a name that came to exist since.
    if (fs::create_directory(folder, error) && !error) {
      directory = WithTrailingSeparator(candidate);
      return true;
    }
    if (error) {
      std::error_code again;
      // If the name exists now, someone else took it and the next counter is tried. If not, the
      // failure lies elsewhere, such as in missing rights, and further names would not help.
      if (!fs::exists(fs::symlink_status(folder, again))) {
        problem = error.message();
        return false;
      }
    }
  }
  problem = "no free name in " + temporaryPath;
  return false;
}

bool ExtractArchive(const std::string& installerPath, const std::string& directory,
                    std::vector<std::string>& written, std::string& problem, ArchiveLimits limits) {
  FileBytes file;
  if (!file.Open(installerPath)) {
    problem = "cannot read " + installerPath;
    return false;
  }
  InstallerLayout layout = ReadInstallerLayout(file);
  // A file without the installer's mark is refused before the reader is given any offsets.
  if (!layout.marked) {
    problem = installerPath + " carries no archive";
    return false;
  }
  ArchiveReader reader(file, layout.archiveOffset, layout.archiveEnd, limits);
  std::string name;
  std::vector<uint8_t> data;
  for (;;) {
    // A positive result is an entry, 0 the end of the archive and a negative one a failure; name
    // and data are reused for each entry.
    int result = reader.Next(name, data);
    if (result == 0) return true;
    if (result < 0) {
      problem = reader.Problem();
      return false;
    }
    if (!WriteWholeFile(JoinPath(directory, name), data.data(), data.size())) {
      problem = "cannot write " + JoinPath(directory, name);
      return false;
    }
    // An entry "A.TXT" after "a.txt" adds no second name, so the list holds one name for both.
    auto known = std::find_if(written.begin(), written.end(),
                              [&](const std::string& other) { return EqualsIgnoringCase(other, name); });
    if (known == written.end()) written.push_back(name);
  }
}

bool RemoveExtractedFiles(const std::string& directory, const std::vector<std::string>& written) {
  bool clean = true;
  for (const std::string& name : written) {
    std::string path = JoinPath(directory, name);
    // A file already gone is no failure, and one that cannot be deleted does not stop the rest.
    if (FileExists(path) && !RemoveFile(path)) clean = false;
  }
  std::error_code error;
  fs::path folder = platform::PathFromUtf8(WithoutTrailingSeparator(directory));
  // Files not on the list keep the directory alive, and the answer is then false. An error while
  // looking, such as a missing directory, ends the same way.
  if (fs::is_empty(folder, error) && !error) {
    fs::remove(folder, error);
    return clean && !error;
  }
  return false;
}

}  // namespace snvsetup
