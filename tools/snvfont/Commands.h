#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/fonts/Container.h"

// The commands of snvfont, one table entry each. A command gets its
// arguments after the command name and returns the exit status; it may
// throw std::runtime_error with a message that names the file and what is
// wrong (the tool prints it and exits with 1).

namespace snvfont {

struct Command {
  const char* name;
  const char* usage;  // the arguments, e.g. "FILE.snv [-o FILE.txt]"
  int (*run)(const std::vector<std::string>& args);
  const char* summary = "";  // what it does, for --help
};

const std::vector<Command>& Commands();

// Loads a container file; throws with the file, the offset and the fault.
std::unique_ptr<snv::Container> LoadContainerOrThrow(const std::string& path);

int RunDump(const std::vector<std::string>& args);
int RunBuild(const std::vector<std::string>& args);
int RunInfo(const std::vector<std::string>& args);

// Usage errors: the message and the command's usage line.
class UsageError : public std::exception {
 public:
  explicit UsageError(std::string message) : message_(std::move(message)) {}
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  std::string message_;
};

}  // namespace snvfont
