/*
 * Sends each line to standard error if its level asks for it, and to the debug file whatever its
 * level. One mutex covers the level and the file, so no thread writes to a file another is
 * closing.
 */
#include "tools/sd_sonvel/ModuleLog.h"

namespace sonvel::module {

ModuleLog::~ModuleLog() { StopDebugFile(); }

void ModuleLog::SetLevel(int level) {
  std::lock_guard<std::mutex> lock(mutex_);
  level_ = level;
}

bool ModuleLog::StartDebugFile(const std::string& path) {
  // Opened before the old file is closed, so a failure leaves the running debug file in use.
  FILE* file = std::fopen(path.c_str(), "a");
  if (file == nullptr) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  if (debug_ != nullptr) std::fclose(debug_);
  debug_ = file;
  return true;
}

void ModuleLog::StopDebugFile() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (debug_ != nullptr) std::fclose(debug_);
  debug_ = nullptr;
}

void ModuleLog::Write(int level, const std::string& line) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Errors are always told.
  if (level <= level_ || level <= kErrors) std::fprintf(stderr, "sd_sonvel: %s\n", line.c_str());
  if (debug_ != nullptr) {
    std::fprintf(debug_, "%s\n", line.c_str());
    std::fflush(debug_);
  }
}

}  // namespace sonvel::module
