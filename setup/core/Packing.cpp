/*
 * Builds an installer from the files of a folder by way of a temporary copy of the running
 * program. StartPacking makes the copy and starts it, FinishPacking in that copy calls
 * BuildInstaller and starts the result, and DeletePackingCopy in the new installer removes the
 * copy. The processes share only file names: each derives the other's path from its own, so
 * PackingCopyName and InstallerNameFor must stay matched. Both waiting steps retry, because the
 * program that started them may still be running.
 */
#include "setup/core/Packing.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/file/FilePath.h"
#include "platform/process/CommandLineWords.h"
#include "setup/core/Archive.h"
#include "setup/core/InstallerLayout.h"
#include "setup/core/ScriptText.h"
#include "setup/core/SetupPaths.h"
#include "setup/core/SetupSystem.h"

namespace snvsetup {

namespace fs = std::filesystem;

namespace {

// Only the file name is searched, so a dot or "$" in a directory name has no effect. With '.',
// "setup.v2.exe" becomes "setup.v2$.EXE", and '$' turns that into "setup.v2.EXE". A name without
// the mark gets the replacement appended.
std::string ReplaceFromLast(const std::string& path, char mark, const char* replacement) {
  std::string directory = DirectoryOf(path);
  std::string name = path.substr(directory.size());
  size_t at = name.rfind(mark);
  if (at == std::string::npos) at = name.size();
  return directory + name.substr(0, at) + replacement;
}

// The files to pack, in name order.
bool FilesToPack(const std::string& directory, const std::string& packingCopy, const std::string& installer,
                 std::vector<std::string>& files, std::string& problem) {
  std::error_code error;
  fs::directory_iterator entry(platform::PathFromUtf8(directory), error);
  if (error) {
    problem = "cannot list " + directory;
    return false;
  }
  for (fs::directory_iterator end; entry != end; entry.increment(error)) {
    if (error) {
      problem = "cannot list " + directory;
      return false;
    }
    // Subdirectories are skipped, not descended into.
    if (entry->is_directory(error)) continue;
    std::string path = platform::Utf8FromPath(entry->path());
    // The names are compared as well as the files, so a file called like the installer is left out
    // even when it lies in another directory.
    if (SameFile(path, packingCopy) || SameFile(path, installer) ||
        EqualsIgnoringCase(FileNameOf(path), FileNameOf(packingCopy)) ||
        EqualsIgnoringCase(FileNameOf(path), FileNameOf(installer))) {
      continue;
    }
    files.push_back(path);
  }
  // Directory iteration has no defined order, and sorting gives the archive a repeatable one.
  std::sort(files.begin(), files.end());
  return true;
}

bool ReadStub(const std::string& packingCopy, std::vector<uint8_t>& stub, std::string& problem) {
  std::string bytes;
  if (!ReadWholeFile(packingCopy, bytes)) {
    problem = "cannot read " + packingCopy;
    return false;
  }
  MemoryBytes file(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  // The layout must be read before ClearMarker, as it depends on the marker. If the program is
  // already an installer, its old archive is cut off here. Otherwise the whole program is the
  // stub.
  InstallerLayout layout = ReadInstallerLayout(file);
  stub.assign(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(StubLength(layout, bytes.size())));
  ClearMarker(stub);
  return true;
}

}  // namespace

std::string PackingCopyName(const std::string& program) { return ReplaceFromLast(program, '.', "$.EXE"); }

std::string InstallerNameFor(const std::string& packingCopy) { return ReplaceFromLast(packingCopy, '$', ".EXE"); }

int StartPacking(const std::string& program, const std::string& subdirectory, SetupSystem& system,
                 std::string& problem) {
  std::string copy = PackingCopyName(program);
  std::error_code error;
  // Overwriting lets a copy left by an earlier run be replaced.
  fs::copy_file(platform::PathFromUtf8(program), platform::PathFromUtf8(copy), fs::copy_options::overwrite_existing,
                error);
  if (error) {
    problem = error.message();
    return -1;
  }
  system.ClearAttributes(copy);
  std::string arguments = "/c";
  // Quoting keeps a subdirectory with spaces together as one argument.
  if (!subdirectory.empty()) arguments += " " + platform::QuotedWord(subdirectory);
  return system.StartProgram(copy, arguments, DirectoryOf(copy), false, nullptr, problem) ? 0 : -1;
}

bool BuildInstaller(const std::string& packingCopy, const std::string& sourceDirectory,
                    const std::string& installer, std::string& problem) {
  std::vector<uint8_t> bytes;
  if (!ReadStub(packingCopy, bytes, problem)) return false;
  // The length is taken before the archive is appended, since it is also the offset where the
  // archive will begin.
  uint64_t stubLength = bytes.size();
  std::vector<std::string> files;
  if (!FilesToPack(sourceDirectory, packingCopy, installer, files, problem)) return false;
  ArchiveWriter archive;
  for (const std::string& path : files) {
    std::string data;
    if (!ReadWholeFile(path, data)) {
      problem = "cannot read " + path;
      return false;
    }
    // Files are stored under their names without a directory.
    if (!archive.Add(FileNameOf(path), std::vector<uint8_t>(data.begin(), data.end()), problem)) return false;
  }
  std::vector<uint8_t> packed = archive.Finish();
  bytes.insert(bytes.end(), packed.begin(), packed.end());
  // The layout stores the offset in 32 bits, so this check must come before MarkInstaller narrows
  // the length.
  if (stubLength > UINT32_MAX || bytes.size() > UINT32_MAX) {
    problem = "the installer would exceed 4 GiB";
    return false;
  }
  // Marking comes last because the trailer form has to end the file.
  MarkInstaller(bytes, stubLength);
  if (!WriteWholeFile(installer, bytes.data(), bytes.size())) {
    problem = "cannot write " + installer;
    return false;
  }
  CopyPermissions(packingCopy, installer);
  return true;
}

int FinishPacking(const std::string& packingCopy, const std::string& subdirectory, SetupSystem& system) {
  std::string directory = DirectoryOf(packingCopy);
  std::string source = subdirectory.empty() ? directory : JoinPath(directory, NativePath(subdirectory));
  std::string installer = InstallerNameFor(packingCopy);
  std::string problem;
  // The installer takes the place of the program that started this copy,
  // which may not have ended yet: its file cannot be replaced until it has.
  bool built = false;
  // Each attempt rebuilds everything, and any failure is retried, not only a locked file. 50
  // attempts have 49 pauses of 100 ms, about 4.9 seconds besides the building itself.
  for (int attempt = 0; attempt < 50 && !built; ++attempt) {
    if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    built = BuildInstaller(packingCopy, source, installer, problem);
  }
  if (!built) return -1;
  return system.StartProgram(installer, "/d", directory, false, nullptr, problem) ? 0 : -1;
}

int DeletePackingCopy(const std::string& installer) {
  std::string copy = PackingCopyName(installer);
  for (int attempt = 0; attempt < 50; ++attempt) {
    // A copy that is already gone counts as deleted. Otherwise removal is tried 50 times with 100
    // ms after each failure, about 5 seconds.
    if (!FileExists(copy) || RemoveFile(copy)) return 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return -1;
}

}  // namespace snvsetup
