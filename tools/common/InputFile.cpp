/*
 * Reads a whole input file into memory, or says in words why it cannot be opened. Both entry
 * points rule out a directory first and then try the open, whose errno tells a missing file from a
 * refused permission. InputFileProblem returns the bare reason, while ReadInputFile throws it
 * behind the path.
 */
#include "tools/common/InputFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "platform/file/FilePath.h"

namespace tools {

namespace {

std::string OpenProblem(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR: return "no such file";
    case EACCES:
    case EPERM: return "permission denied";
    case EISDIR: return "it is a directory";
    default: return std::strerror(error);
  }
}

// A folder opens for reading on some systems and then reads as nothing.
std::optional<std::string> KindProblem(const std::string& path) {
  std::error_code error;
  // For a path that does not exist the type is not a directory either, so nullopt leaves the
  // reason to the open that follows.
  std::filesystem::file_status status = std::filesystem::status(platform::PathFromUtf8(path), error);
  if (status.type() == std::filesystem::file_type::directory) return "it is a directory";
  return std::nullopt;
}

}  // namespace

std::optional<std::string> InputFileProblem(const std::string& path) {
  if (std::optional<std::string> kind = KindProblem(path)) return kind;
  std::FILE* file = platform::OpenFile(path, "rb");
  if (file == nullptr) return OpenProblem(errno);
  std::fclose(file);
  return std::nullopt;
}

std::string ReadInputFile(const std::string& path) {
  if (std::optional<std::string> kind = KindProblem(path)) throw std::runtime_error(path + ": cannot be opened: " + *kind);
  std::FILE* file = platform::OpenFile(path, "rb");
  if (file == nullptr) throw std::runtime_error(path + ": cannot be opened: " + OpenProblem(errno));
  std::string bytes;
  char buffer[65536];
  size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, got);
  // fread gives 0 both at the end and on an error. ferror tells them apart, and errno is taken
  // before fclose can change it.
  int error = std::ferror(file) != 0 ? errno : 0;
  std::fclose(file);
  if (error != 0) throw std::runtime_error(path + ": cannot be read: " + OpenProblem(error));
  return bytes;
}

}  // namespace tools
