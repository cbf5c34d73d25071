// snvfont: speech fonts as readable text and back, and what a font holds.
#include <cstring>
#include <exception>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/common/PendingFiles.h"
#include "tools/common/StandardOutput.h"
#include "tools/snvfont/Commands.h"

namespace {

void PrintUsage(std::ostream& out) {
  out << "usage:\n";
  for (const snvfont::Command& command : snvfont::Commands())
    out << "  snvfont " << command.name << " " << command.usage << "\n";
}

bool IsHelp(const std::string& arg) { return arg == "--help" || arg == "-h"; }

// A help flag counts at any position, even where a command would read it as an option's value.
bool AsksForHelp(const std::vector<std::string>& args) {
  for (const std::string& arg : args)
    if (IsHelp(arg)) return true;
  return false;
}

// Every line of a message carries the tool's name.
void PrintError(const std::string& message) {
  std::istringstream lines(message);
  for (std::string line; std::getline(lines, line);) std::cerr << "snvfont: " << line << "\n";
}

// Returns the exit status: 0 for help, the command's own result, or 1 after an exception. A usage
// error is caught first and also prints the usage line; other errors print just their message.
int RunCommand(const snvfont::Command& command, const std::vector<std::string>& args) {
  if (AsksForHelp(args)) {
    std::cout << "usage: snvfont " << command.name << " " << command.usage << "\n" << command.summary << "\n";
    return 0;
  }
  try {
    return command.run(args);
  } catch (const snvfont::UsageError& error) {
    std::cerr << "snvfont " << command.name << ": " << error.what() << "\nusage: snvfont " << command.name << " "
              << command.usage << "\n";
  } catch (const std::exception& error) {
    PrintError(error.what());
  }
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  tools::RemovePendingFilesOnStop();
  // Usage that was asked for goes to standard output with status 0; a missing command gets the
  // same text on standard error with status 1.
  if (argc < 2 || IsHelp(argv[1])) {
    PrintUsage(argc < 2 ? std::cerr : std::cout);
    return argc < 2 ? 1 : 0;
  }
  std::string name = argv[1];
  for (const snvfont::Command& command : snvfont::Commands()) {
    if (name != command.name) continue;
    int status = RunCommand(command, std::vector<std::string>(argv + 2, argv + argc));
    std::string problem;
    // Output is finished first in this condition, so it happens even after a failed command. A
    // write problem turns success into 1, while a command that already failed keeps its status and
    // the problem goes unreported.
    if (!tools::FinishStandardOutput(problem) && status == 0) {
      PrintError(problem);
      return 1;
    }
    return status;
  }
  std::cerr << "snvfont: unknown command '" << name << "'\n";
  PrintUsage(std::cerr);
  return 1;
}
