#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

// Runs one of our programs in a process of its own, as a user would from a
// shell: its standard input from a text, its outputs captured (or standard
// output to a path such as /dev/full), changes to its environment, and
// optionally signals sent while it runs.

namespace tooltest {

struct Run {
  std::vector<std::string> args;  // the program first
  std::string directory;          // where it runs; its captured outputs go here too
  std::string input;
  std::string standardOutput;  // a path to write standard output to; empty: captured
  std::vector<std::pair<std::string, std::optional<std::string>>> environment;  // nullopt: unset
  // Signals sent in turn, each once `ready` holds (polled for up to ten seconds).
  struct Signal {
    int number;
    std::function<bool()> ready;
  };
  std::vector<Signal> signals;
};

struct Result {
  int status = -1;  // the exit status; -1 when the program did not exit
  std::string out;
  std::string err;
};

inline std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline Result RunProgram(const Run& run) {
  std::string outPath = run.directory + "/.stdout", errPath = run.directory + "/.stderr",
              inPath = run.directory + "/.stdin";
  {
    std::ofstream in(inPath, std::ios::binary);
    in << run.input;
  }
  pid_t child = fork();
  if (child == 0) {
    int in = open(inPath.c_str(), O_RDONLY);
    const std::string& outTarget = run.standardOutput.empty() ? outPath : run.standardOutput;
    int out = open(outTarget.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    if (chdir(run.directory.c_str()) != 0) _exit(126);
    for (const auto& [name, value] : run.environment) {
      if (value)
        setenv(name.c_str(), value->c_str(), 1);
      else
        unsetenv(name.c_str());
    }
    std::vector<std::string> args = run.args;
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  for (const Run::Signal& signal : run.signals) {
    for (int wait = 0; wait < 2000 && signal.ready && !signal.ready(); ++wait) usleep(5000);
    kill(child, signal.number);
  }
  int status = 0;
  waitpid(child, &status, 0);
  Result result;
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  if (run.standardOutput.empty()) result.out = ReadAll(outPath);
  result.err = ReadAll(errPath);
  std::remove(outPath.c_str());
  std::remove(errPath.c_str());
  std::remove(inPath.c_str());
  return result;
}

}  // namespace tooltest
