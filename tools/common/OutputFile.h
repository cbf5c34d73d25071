#pragma once

#include <cstdio>
#include <string>
#include <string_view>

// An output file of a tool. It is written into a temporary file beside its
// target, which Commit then puts in the target's place, so that a failed or
// stopped run leaves the target as it was and nothing of its own behind.
//
// The target is a path that does not exist yet, or a regular file (which
// keeps its permissions); a symbolic link is written through, to the file it
// names, and stays a link. A folder, a device, a named pipe or a socket is
// refused: replacing it would destroy it, and writing into it would not be
// the file the user asked for.

namespace tools {

class OutputFile {
 public:
  // Throws std::runtime_error "cannot write PATH: why".
  explicit OutputFile(const std::string& path);
  // Without Commit: the temporary file is removed, the target untouched.
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Where the content goes until Commit; nullptr after CloseForOtherWriter.
  std::FILE* File() const { return file_; }
  const std::string& Path() const { return path_; }
  const std::string& TemporaryPath() const { return temporary_; }

  // Throws when the bytes cannot be written.
  void Write(std::string_view bytes);
  // Closes the temporary file so that another writer can open it by its
  // name (the engine's trace); Commit then only moves it in place.
  void CloseForOtherWriter();
  // Makes the content the target's; throws when anything written did not
  // reach the file, leaving the target as it was.
  void Commit();

 private:
  void Discard();
  [[noreturn]] void Fail(const std::string& why);

  std::string path_;    // as the user named it, for messages
  std::string target_;  // the file that is replaced or made
  std::string temporary_;
  std::FILE* file_ = nullptr;
  bool failed_ = false;
  int pendingSlot_ = -1;
};

// Writes the bytes to the path as an OutputFile; throws like it.
void WriteWholeFile(const std::string& path, std::string_view bytes);

}  // namespace tools
