/*
 * Provides the installer's path arithmetic and its basic file operations. The path functions work
 * on UTF-8 text alone and never touch the disk; the file functions turn that text into a system
 * path through the platform layer at the last moment. Errors come back as false or are dropped,
 * since the filesystem calls that do the work are given an error code instead of throwing.
 */
#include "setup/core/SetupPaths.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "platform/file/FilePath.h"

namespace snvsetup {

namespace fs = std::filesystem;

char PathSeparator() { return static_cast<char>(fs::path::preferred_separator); }

// A backslash counts only where it is the system's separator; elsewhere it is an ordinary
// character of a file name, which is why script paths go through NativePath first.
bool IsPathSeparator(char c) { return c == '/' || (PathSeparator() == '\\' && c == '\\'); }

std::string NativePath(std::string_view scriptPath) {
  std::string path(scriptPath);
  if (PathSeparator() == '/') {
    for (char& c : path) {
      if (c == '\\') c = '/';
    }
  }
  return path;
}

std::string JoinPath(std::string_view directory, std::string_view name) {
  std::string path(directory);
  // An empty directory gets no separator, so the name stays relative instead of moving to the
  // root.
  if (!path.empty() && !IsPathSeparator(path.back())) path += PathSeparator();
  path += name;
  return path;
}

std::string WithTrailingSeparator(std::string path) {
  if (path.empty() || !IsPathSeparator(path.back())) path += PathSeparator();
  return path;
}

// A single character is kept, so "/" remains the root.
std::string WithoutTrailingSeparator(std::string path) {
  while (path.size() > 1 && IsPathSeparator(path.back())) path.pop_back();
  return path;
}

std::string DirectoryOf(const std::string& path) {
  size_t i = path.size();
  while (i > 0 && !IsPathSeparator(path[i - 1])) --i;
  return path.substr(0, i);
}

std::string FileNameOf(const std::string& path) { return path.substr(DirectoryOf(path).size()); }

bool FileExists(const std::string& path) {
  std::error_code error;
  return fs::is_regular_file(platform::PathFromUtf8(path), error);
}

bool DirectoryExists(const std::string& path) {
  std::error_code error;
  return fs::is_directory(platform::PathFromUtf8(path), error);
}

bool ReadWholeFile(const std::string& path, std::string& bytes) {
  std::FILE* file = platform::OpenFile(path, "rb");
  if (file == nullptr) return false;
  bytes.clear();
  char block[65536];
  size_t got = 0;
  while ((got = std::fread(block, 1, sizeof block, file)) > 0) bytes.append(block, got);
  // fread returns 0 both at the end and on an error; only ferror tells them apart. After a
  // failure, bytes may hold the part read so far.
  bool failed = std::ferror(file) != 0;
  std::fclose(file);
  return !failed;
}

bool WriteWholeFile(const std::string& path, const void* data, size_t size) {
  std::string temporary = path + ".part";
  std::FILE* file = platform::OpenFile(temporary, "wb");
  if (file == nullptr) return false;
  bool written = size == 0 || std::fwrite(data, 1, size, file) == size;
  // Buffered data may reach the disk only on closing, so a failure here counts as a failed write.
  // The file must also be closed before the rename.
  if (std::fclose(file) != 0) written = false;
  std::error_code error;
  if (written) fs::rename(platform::PathFromUtf8(temporary), platform::PathFromUtf8(path), error);
  if (!written || error) {
    fs::remove(platform::PathFromUtf8(temporary), error);
    return false;
  }
  return true;
}

bool RemoveFile(const std::string& path) {
  std::error_code error;
  // A file that was not there gives false as well, since nothing was removed.
  return fs::remove(platform::PathFromUtf8(path), error) && !error;
}

bool CreateDirectories(const std::string& path) {
  std::error_code error;
  fs::path folder = platform::PathFromUtf8(WithoutTrailingSeparator(path));
  fs::create_directories(folder, error);
  // The outcome is judged by the folder's presence, because create_directories also returns false
  // when the folder already exists.
  return fs::is_directory(folder, error);
}

void CopyPermissions(const std::string& from, const std::string& to) {
  std::error_code error;
  fs::perms permissions = fs::status(platform::PathFromUtf8(from), error).permissions();
  if (!error) fs::permissions(platform::PathFromUtf8(to), permissions, error);
}

ScopedCurrentDirectory::ScopedCurrentDirectory(const std::string& directory) {
  std::error_code error;
  fs::path previous = fs::current_path(error);
  // With no known directory to go back to, the current one is not changed and previous_ stays
  // empty, which tells the destructor to do nothing.
  if (error) return;
  previous_ = platform::Utf8FromPath(previous);
  fs::current_path(platform::PathFromUtf8(WithoutTrailingSeparator(directory)), error);
}

ScopedCurrentDirectory::~ScopedCurrentDirectory() {
  std::error_code error;
  if (!previous_.empty()) fs::current_path(platform::PathFromUtf8(previous_), error);
}

bool SameFile(const std::string& a, const std::string& b) {
  std::error_code error;
  return fs::equivalent(platform::PathFromUtf8(a), platform::PathFromUtf8(b), error) && !error;
}

}  // namespace snvsetup
