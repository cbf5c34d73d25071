#pragma once

#include <cstdint>
#include <string>

// Programs started by the installer: its own copies, the programs a setup
// script names, and the processes it looks for before it replaces files.

namespace platform {

// The running program's own file.
std::string OwnProgramPath();

// Starts `program` with `arguments` (one command-line text, as Windows takes
// it; elsewhere split at blanks, double quotes grouping) in `directory`
// (empty: the current one). With `wait` the call returns when the program
// has ended and gives its exit code. False, with the reason in problem, when
// it cannot be started.
bool StartProgram(const std::string& program, const std::string& arguments, const std::string& directory,
                  bool wait, uint32_t* exitCode, std::string& problem);

// Opens a program or document as the desktop shell does, without waiting.
bool OpenWithShell(const std::string& target, const std::string& arguments);

// Whether a process whose executable file name (without directory) equals
// `fileName`, ignoring case, is running.
bool IsProcessRunning(const std::string& fileName);

}  // namespace platform
