/*
 * Starts programs with posix_spawn and finds running ones through the links in /proc.
 * OpenWithShell goes through StartProgram, either with the target as the program or with xdg-open
 * and the target as a quoted word, which StartProgram cuts out again. It drops the reason for a
 * failure and keeps only the result.
 */
#include <dirent.h>
#include <limits.h>
#include <spawn.h>
#include <strings.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform/process/CommandLineWords.h"
#include "platform/process/Process.h"

extern char** environ;

namespace platform {

std::string OwnProgramPath() {
  char path[PATH_MAX];
  // readlink writes no terminating null, so the returned length marks the end of the path.
  ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return {};
  return std::string(path, static_cast<size_t>(length));
}

bool StartProgram(const std::string& program, const std::string& arguments, const std::string& directory,
                  bool wait, uint32_t* exitCode, std::string& problem) {
  std::vector<std::string> words = CommandLineWords(arguments);
  // These pointers lead into program and words, which must stay unchanged until posix_spawn has
  // returned.
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The change of folder happens in the child only; the installer's own current folder stays as it
  // is.
  if (!directory.empty()) posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
  pid_t pid = 0;
  int error = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn returns the error number itself, so errno is not consulted here.
  if (error != 0) {
    problem = "cannot start " + program + ": " + std::strerror(error);
    return false;
  }
  if (!wait) return true;
  int status = 0;
  // A signal handled during the wait ends it early with EINTR; the wait is then taken up again.
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) {
      problem = "cannot wait for " + program + ": " + std::strerror(errno);
      return false;
    }
  }
  // A program ended by a signal has no exit code and is reported as 255.
  if (exitCode != nullptr) *exitCode = WIFEXITED(status) ? static_cast<uint32_t>(WEXITSTATUS(status)) : 255u;
  return true;
}

bool OpenWithShell(const std::string& target, const std::string& arguments) {
  std::string problem;
  if (access(target.c_str(), X_OK) == 0) return StartProgram(target, arguments, {}, false, nullptr, problem);
  return StartProgram("/usr/bin/xdg-open", QuotedWord(target), {}, false, nullptr, problem);
}

bool IsProcessRunning(const std::string& fileName) {
  DIR* processes = opendir("/proc");
  if (processes == nullptr) return false;
  bool found = false;
  while (dirent* entry = readdir(processes)) {
    // Process folders in /proc have numbers for names; the other entries are passed over.
    if (entry->d_name[0] < '0' || entry->d_name[0] > '9') continue;
    char path[PATH_MAX];
    std::string link = std::string("/proc/") + entry->d_name + "/exe";
    ssize_t length = readlink(link.c_str(), path, sizeof path - 1);
    // The link cannot be read for kernel threads or without permission for the process; such
    // entries count as no match.
    if (length <= 0) continue;
    path[length] = '\0';
    const char* slash = std::strrchr(path, '/');
    const char* name = slash != nullptr ? slash + 1 : path;
    if (strcasecmp(name, fileName.c_str()) == 0) {
      found = true;
      break;
    }
  }
  closedir(processes);
  return found;
}

}  // namespace platform
