#pragma once

#include <string>

// What a script asks to run: PreRun and PostRun values, and the register
// and unregister entries of its files.

namespace snvsetup {

class SetupSystem;

// "EXE,<program>[,<command line>]": the program from the source directory,
// started there and waited for. "<library>,<function>[,<argument>]": the
// library from the source directory, its export called with the argument
// (or a null pointer). 0 when it ran well (or the value is empty); the
// function's nonzero result; -1 when it cannot be run.
long RunHook(const std::string& value, const std::string& sourceDirectory, SetupSystem& system);

enum class CallResult { Done, Skipped, Failed };

// A register or unregister entry of the file at `path`: for an ".exe" the
// program run with the entry as its argument and waited for; for any other
// file its export without arguments, called after loading it, with the
// file's directory as the current directory. Skipped when the file, its
// export or the program cannot be loaded or found; Failed when the export
// answers a failure (a negative result).
CallResult CallFileEntry(const std::string& path, const std::string& entry, SetupSystem& system);

}  // namespace snvsetup
