#pragma once

#include <cstdio>
#include <mutex>
#include <string>

// The module's log: standard error, which speech-dispatcher keeps in its
// log, errors always and more as the level it sets (LOGLEVEL) asks; and,
// while DEBUG is on, everything in the debug file.

namespace sonvel::module {

class ModuleLog {
 public:
  static constexpr int kErrors = 1;
  static constexpr int kNotices = 3;
  static constexpr int kDetails = 5;

  ~ModuleLog();

  void SetLevel(int level);
  // False when the file cannot be written.
  bool StartDebugFile(const std::string& path);
  void StopDebugFile();
  void Write(int level, const std::string& line);

 private:
  std::mutex mutex_;
  int level_ = kErrors;
  FILE* debug_ = nullptr;
};

}  // namespace sonvel::module
