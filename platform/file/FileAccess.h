#pragma once

#include <string>

// What an installer asks of a file beyond reading and writing it.

namespace platform {

// The short (8.3) form of an existing path on Windows; the path itself
// where the system has none or the path does not exist.
std::string ShortPath(const std::string& path);

// Clears read-only, hidden and system attributes (makes the file writable
// by its owner elsewhere). False when the file does not exist.
bool ClearAttributes(const std::string& path);

// Whether the file can be opened for reading and writing with nobody else
// holding it: on Windows a loaded library or running program cannot; on
// other systems a file another open holds a lock on (flock) cannot. True
// for a file that does not exist.
bool CanOpenForUpdate(const std::string& path);

// Leaves the file to be deleted at the next system start, where the system
// offers that. False elsewhere.
bool DeleteAtRestart(const std::string& path);

}  // namespace platform
