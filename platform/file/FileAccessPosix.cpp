/*
 * Answers an installer's questions about a file with stat, chmod and flock; the short form and the
 * delete at restart give fixed results here.
 */
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/file/FileAccess.h"

namespace platform {

std::string ShortPath(const std::string& path) { return path; }

bool ClearAttributes(const std::string& path) {
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) return false;
  return chmod(path.c_str(), status.st_mode | S_IRUSR | S_IWUSR) == 0;
}

bool CanOpenForUpdate(const std::string& path) {
  int file = open(path.c_str(), O_RDWR | O_CLOEXEC);
  // A missing file counts as free; a failure for another reason, such as missing write permission,
  // gives false.
  if (file < 0) return errno == ENOENT;
  bool free = flock(file, LOCK_EX | LOCK_NB) == 0;
  close(file);  // also releases the lock
  return free;
}

bool DeleteAtRestart(const std::string&) { return false; }

}  // namespace platform
