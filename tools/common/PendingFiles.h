#pragma once

#include <string>

// The files and folders a tool has made for itself and would leave behind if
// it were stopped before it could finish them: the temporary files of its
// outputs, a temporary registry. A stop request removes them at once.

namespace tools {

class PendingFiles {
 public:
  // A slot for Forget; -1 when the table is full (the path is then not
  // removed on a stop).
  static int Remember(const std::string& path, bool isFolder = false);
  static void Forget(int slot);
  // Removes every remembered file, then the folders, the latest first; safe
  // in a signal handler.
  static void RemoveAllNow();
};

// For a tool that ends at the first stop request: Ctrl-C, SIGTERM or SIGHUP
// removes the pending files and ends the program with 128 + the signal.
void RemovePendingFilesOnStop();

}  // namespace tools
