/*
 * Replaces or makes a file in one step at the end of a run. The constructor follows links to the
 * real target, creates a temporary file and records it in PendingFiles, so that a stop signal can
 * remove it. Content goes through Write, File or another writer, and Commit flushes, closes and
 * moves it over the target. Every failure after that setup goes through Fail, which discards the
 * temporary file before it throws. An empty temporary_ means that nothing is left to move or
 * remove.
 */
#include "tools/common/OutputFile.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "platform/file/FilePath.h"
#include "platform/file/SiblingFile.h"
#include "tools/common/PendingFiles.h"

namespace tools {

namespace fs = std::filesystem;

namespace {

// Links that point to links: as the system allows.
constexpr int MaxLinkHops = 40;

std::string KindProblem(fs::file_type type) {
  switch (type) {
    case fs::file_type::directory: return "it is a directory";
    case fs::file_type::character:
    case fs::file_type::block: return "it is a device, not a file (write to standard output instead)";
    case fs::file_type::fifo: return "it is a named pipe, not a file (write to standard output instead)";
    case fs::file_type::socket: return "it is a socket, not a file";
    default: return "it is not a regular file";
  }
}

// The file a write to `path` is to replace or make: the path itself, or
// for a symbolic link the file at the end of its chain (which need not
// exist yet). Throws for what must not be replaced.
std::string TargetOf(const std::string& path) {
  auto fail = [&path](const std::string& why) -> std::runtime_error {
    return std::runtime_error("cannot write " + path + ": " + why);
  };
  fs::path current = platform::PathFromUtf8(path);
  // Each turn follows one link. Forty links may be followed; if the path reached then is a link
  // again, the chain is refused, which also ends links that point at each other in a circle.
  for (int hop = 0;; ++hop) {
    std::error_code error;
    fs::file_status status = fs::symlink_status(current, error);
    // Tested before error, which may be set for a missing path too: a missing file is a valid
    // target here.
    if (status.type() == fs::file_type::not_found) return platform::Utf8FromPath(current);
    if (error) throw fail(error.message());
    if (status.type() == fs::file_type::regular) return platform::Utf8FromPath(current);
    if (status.type() != fs::file_type::symlink) throw fail(KindProblem(status.type()));
    if (hop == MaxLinkHops) throw fail("too many symbolic links");
    fs::path next = fs::read_symlink(current, error);
    if (error) throw fail(error.message());
    // A relative link counts from the folder that holds it: /out/a pointing to data/b leads to
    // /out/data/b.
    current = next.is_absolute() ? next : current.parent_path() / next;
  }
}

}  // namespace

OutputFile::OutputFile(const std::string& path) : path_(path), target_(TargetOf(path)) {
  std::string problem;
  file_ = platform::CreateSiblingFile(target_, temporary_, problem);
  if (file_ == nullptr) throw std::runtime_error("cannot write " + path_ + ": " + problem);
  pendingSlot_ = PendingFiles::Remember(temporary_);
  // A file that is replaced keeps who may read and write it.
  std::error_code error;
  fs::path target = platform::PathFromUtf8(target_);
  // A target that does not exist yet fails this test, and the new file keeps the permissions it
  // was created with.
  if (fs::is_regular_file(target, error)) {
    fs::permissions(platform::PathFromUtf8(temporary_), fs::status(target, error).permissions(),
                    fs::perm_options::replace, error);
  }
}

OutputFile::~OutputFile() { Discard(); }

// May run more than once, as after Fail and again in the destructor: each step leaves a state that
// makes the next run skip it. The slot is forgotten last, so that a stop in the middle still finds
// the temporary file.
void OutputFile::Discard() {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
  if (!temporary_.empty()) {
    std::error_code ignored;
    fs::remove(platform::PathFromUtf8(temporary_), ignored);
    temporary_.clear();
  }
  PendingFiles::Forget(pendingSlot_);
  pendingSlot_ = -1;
}

void OutputFile::Fail(const std::string& why) {
  Discard();
  throw std::runtime_error("cannot write " + path_ + ": " + why);
}

void OutputFile::Write(std::string_view bytes) {
  if (file_ == nullptr || bytes.empty()) return;
  // Success may only mean that the bytes are in stdio's buffer; the flush in Commit finds a later
  // error.
  if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) {
    int error = errno;
    Fail(std::strerror(error));
  }
}

void OutputFile::CloseForOtherWriter() {
  if (file_ == nullptr) return;
  bool closed = std::fclose(file_) == 0;
  int error = errno;
  file_ = nullptr;
  if (!closed) Fail(std::strerror(error));
}

void OutputFile::Commit() {
  // Empty after an earlier Commit or a failure, when there is no file to move.
  if (temporary_.empty()) throw std::runtime_error("cannot write " + path_ + ": already written");
  if (file_ != nullptr) {
    errno = 0;
    // ferror also catches an earlier failed write through File() that its writer did not notice.
    // errno was cleared above, so if flush and close then succeed, error is 0 and EIO stands in
    // for the lost reason. The stream is closed in either case, and file_ is cleared before Fail
    // so that Discard does not close it twice.
    bool written = std::fflush(file_) == 0 && std::ferror(file_) == 0;
    int error = errno;
    bool closed = std::fclose(file_) == 0;
    if (closed && !written) error = error != 0 ? error : EIO;
    if (!closed && error == 0) error = errno;
    file_ = nullptr;
    if (!written || !closed) Fail(std::strerror(error != 0 ? error : EIO));
  }
  std::string problem;
  if (!platform::MoveFileOver(temporary_, target_, problem)) Fail(problem);
  // The destructor's Discard must find no name to remove now that the file is in place.
  temporary_.clear();
  PendingFiles::Forget(pendingSlot_);
  pendingSlot_ = -1;
}

void WriteWholeFile(const std::string& path, std::string_view bytes) {
  OutputFile out(path);
  out.Write(bytes);
  out.Commit();
}

}  // namespace tools
