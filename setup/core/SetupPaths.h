#pragma once

#include <string>
#include <string_view>

// Paths as the installer handles them: UTF-8 text with the system's
// separator. Scripts are written for Windows; where the separator is '/',
// their backslashes become slashes.

namespace snvsetup {

char PathSeparator();
bool IsPathSeparator(char c);
// A script's path in the system's form.
std::string NativePath(std::string_view scriptPath);
std::string JoinPath(std::string_view directory, std::string_view name);
std::string WithTrailingSeparator(std::string path);
std::string WithoutTrailingSeparator(std::string path);
std::string DirectoryOf(const std::string& path);  // with its trailing separator
std::string FileNameOf(const std::string& path);
bool FileExists(const std::string& path);
bool DirectoryExists(const std::string& path);
bool ReadWholeFile(const std::string& path, std::string& bytes);
// Through a temporary file that replaces the target, so that a failed
// write leaves no half-written file.
bool WriteWholeFile(const std::string& path, const void* data, size_t size);
bool RemoveFile(const std::string& path);
bool CreateDirectories(const std::string& path);
// Gives `to` the permissions of `from` (an installer stays executable).
void CopyPermissions(const std::string& from, const std::string& to);
// The process's current directory for the life of the object (what a
// library or INF file loaded from a directory expects).
class ScopedCurrentDirectory {
 public:
  explicit ScopedCurrentDirectory(const std::string& directory);
  ~ScopedCurrentDirectory();
  ScopedCurrentDirectory(const ScopedCurrentDirectory&) = delete;
  ScopedCurrentDirectory& operator=(const ScopedCurrentDirectory&) = delete;

 private:
  std::string previous_;
};

// The same file under two names.
bool SameFile(const std::string& a, const std::string& b);

}  // namespace snvsetup
