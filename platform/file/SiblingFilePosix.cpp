#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/file/SiblingFile.h"

namespace platform {

namespace {

// The process's file creation mask, read once: reading it means setting it.
mode_t CreationMask() {
  static const mode_t mask = [] {
    mode_t old = ::umask(022);
    ::umask(old);
    return old;
  }();
  return mask;
}

}  // namespace

std::FILE* CreateSiblingFile(const std::string& target, std::string& createdPath, std::string& problem) {
  mode_t mode = 0666 & ~CreationMask();
  std::string pattern = target + ".partial-XXXXXX";
  int fd = ::mkstemp(pattern.data());
  if (fd < 0) {
    problem = std::strerror(errno);
    return nullptr;
  }
  // mkstemp makes the file private; a written output is as any other file.
  ::fchmod(fd, mode);
  std::FILE* file = ::fdopen(fd, "wb+");
  if (file == nullptr) {
    problem = std::strerror(errno);
    ::close(fd);
    ::unlink(pattern.c_str());
    return nullptr;
  }
  createdPath = pattern;
  return file;
}

bool MoveFileOver(const std::string& from, const std::string& to, std::string& problem) {
  if (::rename(from.c_str(), to.c_str()) == 0) return true;
  problem = std::strerror(errno);
  return false;
}

void RemoveAtOnce(const char* path, bool isFolder) {
  if (isFolder)
    ::rmdir(path);
  else
    ::unlink(path);
}

}  // namespace platform
