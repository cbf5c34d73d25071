#pragma once

#include <string>

namespace platform {

// A shared library loaded into the process (LoadLibrary / dlopen). The
// library stays loaded while the object lives.
class SharedLibrary {
 public:
  SharedLibrary() = default;
  ~SharedLibrary();
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;

  // False, with the system's reason in problem, when it cannot be loaded.
  bool Open(const std::string& path, std::string& problem);
  void Close();
  bool IsOpen() const { return handle_ != nullptr; }
  // The exported symbol, or nullptr.
  void* Symbol(const char* name) const;

 private:
  void* handle_ = nullptr;
};

// The full path of the loaded library (or program) that contains the
// address; empty when none does.
std::string LibraryPathOf(const void* address);

}  // namespace platform
