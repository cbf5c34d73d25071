/*
 * Serves keys from one text file per root, parsed afresh whenever an operation needs it, so no
 * tree outlives a call. Reads go through NodeOf, which loads the file without a lock and looks up
 * the key's levels; they see a whole file because writers swap it by rename. Changes go through
 * Modify, which locks, loads, runs the caller's lambda on the tree and writes the result back only
 * if the lambda reports a change. Both clear the thread's problem text first, and Fail fills it in
 * when something goes wrong.
 */
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "platform/registry/RegTree.h"
#include "platform/registry/Registry.h"

namespace platform::registry {

namespace {

thread_local std::string problem;

long Fail(long code, std::string detail) {
  problem = std::move(detail);
  return code;
}

// Errors without a case of their own, such as ENOSPC or EIO, also come out as kAccessDenied; the
// strerror text added by FailErrno is what tells them apart.
long ErrnoCode(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      return kFileNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
      return kAccessDenied;
    case ENOMEM:
      return kOutOfMemory;
    default:
      return kAccessDenied;
  }
}

long FailErrno(const std::string& what) {
  int error = errno;
  return Fail(ErrnoCode(error), what + ": " + std::strerror(error));
}

std::string FilePath(Root root) { return Directory() + "/" + RootName(root) + ".reg"; }

// A name the ".reg" text can hold on one line.
bool Writable(std::string_view name) {
  return std::none_of(name.begin(), name.end(), [](char c) {
    // Without the cast, UTF-8 bytes would count as control characters where char is signed: 0xC3
    // would be -61, which is below 0x20.
    auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7F;
  });
}

bool WritableLevels(const std::vector<std::string>& levels) {
  return std::all_of(levels.begin(), levels.end(), [](const std::string& level) { return Writable(level); });
}

// The descriptor is closed (and anything locked on it unlocked) on every path.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

long ReadWholeFile(const std::string& path, std::string& text, bool& exists) {
  text.clear();
  exists = false;
  FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) {
    // No file yet is a normal state: success, with empty text and exists still false.
    if (errno == ENOENT || errno == ENOTDIR) return kSuccess;
    return FailErrno("cannot read " + path);
  }
  exists = true;
  char buffer[65536];
  while (true) {
    ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
    if (got == 0) return kSuccess;
    if (got < 0) {
      if (errno == EINTR) continue;
      return FailErrno("cannot read " + path);
    }
    text.append(buffer, static_cast<size_t>(got));
  }
}

// A missing file is an empty root.
long LoadTree(Root root, RegTree& tree) {
  std::string path = FilePath(root);
  std::string text;
  bool exists = false;
  if (long result = ReadWholeFile(path, text, exists); result != kSuccess) return result;
  std::string where;
  // Modify stops on this result before its write step, which is what keeps an unreadable file from
  // being replaced.
  if (!tree.Parse(text, where)) return Fail(kInvalidData, path + " " + where + " (the file is left as it is)");
  return kSuccess;
}

long MakeDirectories(const std::string& directory) {
  if (directory.empty()) return Fail(kFileNotFound, "no registry directory (set SONVEL_REGISTRY or HOME)");
  // The search starts at 1 so that a leading slash doesn't yield an empty part. For "/a/b" it
  // finds 2 and makes "/a", then finds no further slash and makes "/a/b", since substr up to npos
  // is the whole string.
  for (size_t slash = directory.find('/', 1);; slash = directory.find('/', slash + 1)) {
    std::string part = directory.substr(0, slash);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return FailErrno("cannot create " + part);
    if (slash == std::string::npos) return kSuccess;
  }
}

bool WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t wrote = ::write(fd, text.data() + done, text.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    // A write of zero bytes counts as failure, or the loop could spin forever.
    if (wrote <= 0) return false;
    done += static_cast<size_t>(wrote);
  }
  return true;
}

long ReplaceFile(const std::string& path, const std::string& text) {
  // The temporary file sits beside the target because rename replaces atomically only within one
  // file system.
  std::string temporary = path + ".XXXXXX";
  int raw = ::mkstemp(temporary.data());
  if (raw < 0) return FailErrno("cannot write " + temporary);
  FileDescriptor fd(raw);
  struct stat existing {};
  // mkstemp creates the file with mode 0600, so the permissions of the file being replaced are
  // carried over. Without an old file 0600 stays.
  if (::stat(path.c_str(), &existing) == 0) ::fchmod(fd.get(), existing.st_mode & 07777);
  // The order matters: the text is flushed to disk before the rename gives it the real name, so
  // that a crash doesn't leave that name on half-written text.
  if (!WriteAll(fd.get(), text) || ::fsync(fd.get()) != 0 || ::rename(temporary.c_str(), path.c_str()) != 0) {
    // Taken before unlink, which could overwrite errno.
    long result = FailErrno("cannot write " + path);
    ::unlink(temporary.c_str());
    return result;
  }
  return kSuccess;
}

// One change: read the root's file, change the tree, write it back, all under
// the root's lock file (never the data file itself, which rename replaces).
// change returns a result and whether it changed anything.
long Modify(Root root, const std::function<long(RegTree&, bool&)>& change) {
  problem.clear();
  std::string directory = Directory();
  if (long result = MakeDirectories(directory); result != kSuccess) return result;
  std::string path = FilePath(root);
  std::string lockPath = path + ".lock";
  // The lock file is left in place: if it were removed, one writer could hold the old file while
  // another locks a new one.
  FileDescriptor lock(::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
  if (lock.get() < 0) return FailErrno("cannot open " + lockPath);
  // Waits until other writers are done. The lock belongs to this open of the file, so it also
  // holds off other threads of the same process; a change lambda that called Modify for the same
  // root would wait forever.
  while (::flock(lock.get(), LOCK_EX) != 0) {
    if (errno != EINTR) return FailErrno("cannot lock " + lockPath);
  }
  RegTree tree(RootName(root));
  // Loading must follow locking: two writers that read the same text would each write back only
  // their own change, and the later one would undo the other.
  if (long result = LoadTree(root, tree); result != kSuccess) return result;
  bool changed = false;
  long result = change(tree, changed);
  if (result != kSuccess || !changed) return result;
  return ReplaceFile(path, tree.Write());
}

std::string JoinLevels(const std::vector<std::string>& levels) {
  std::string joined;
  for (const std::string& level : levels) {
    if (!joined.empty()) joined += '\\';
    joined += level;
  }
  return joined;
}

}  // namespace

// An open key is only a location; no file or node is held. A key deleted and then created again at
// the same path therefore works through the old handle.
struct Key::Handle {
  Root root = Root::CurrentUser;
  std::vector<std::string> levels;
  std::string path;
};

std::string Directory() {
  const char* own = std::getenv("SONVEL_REGISTRY");
  if (own != nullptr && *own != '\0') return own;
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config != nullptr && *config == '/') return std::string(config) + "/sonvel/registry";
  const char* home = std::getenv("HOME");
  if (home != nullptr && *home != '\0') return std::string(home) + "/.config/sonvel/registry";
  return {};
}

const std::string& LastProblem() { return problem; }

Key::Key() = default;
Key::~Key() = default;
Key::Key(Key&& other) noexcept = default;
Key& Key::operator=(Key&& other) noexcept = default;

void Key::Close() { handle_.reset(); }

bool Key::IsOpen() const { return handle_ != nullptr; }

Root Key::root() const { return handle_ ? handle_->root : Root::CurrentUser; }

const std::string& Key::path() const {
  static const std::string none;
  return handle_ ? handle_->path : none;
}

namespace {

// The node of an open key in a freshly read tree.
long NodeOf(Root root, const std::vector<std::string>& levels, RegTree& tree, RegNode*& node) {
  problem.clear();
  if (long result = LoadTree(root, tree); result != kSuccess) return result;
  // The node points into the caller's tree and is valid only as long as that tree.
  node = tree.Find(levels);
  return node != nullptr ? kSuccess : Fail(kKeyDeleted, "the key has been deleted");
}

}  // namespace

long Key::Open(Root root, std::string_view path) {
  Close();
  std::vector<std::string> levels = SplitPath(path);
  // The root needs no lookup: it opens even when its file is missing or can't be parsed.
  if (!levels.empty()) {
    RegTree tree(RootName(root));
    RegNode* node = nullptr;
    long result = NodeOf(root, levels, tree, node);
    // NodeOf answers for keys that were open; here the key was never open, so a missing node means
    // not found.
    if (result == kKeyDeleted)
      return Fail(kFileNotFound, std::string(RootName(root)) + "\\" + JoinLevels(levels) + " does not exist");
    if (result != kSuccess) return result;
  }
  problem.clear();
  handle_ = std::make_unique<Handle>(Handle{root, levels, JoinLevels(levels)});
  return kSuccess;
}

long Key::Create(Root root, std::string_view path) {
  Close();
  std::vector<std::string> levels = SplitPath(path);
  // A line break in a name would split its bracketed line in the file, so such names are refused
  // before the lock is taken.
  if (!WritableLevels(levels)) return Fail(kInvalidParameter, "a key name with a control character");
  long result = Modify(root, [&](RegTree& tree, bool& changed) {
    changed = tree.Find(levels) == nullptr;
    if (changed) tree.FindOrCreate(levels);
    return kSuccess;
  });
  if (result != kSuccess) return result;
  handle_ = std::make_unique<Handle>(Handle{root, levels, JoinLevels(levels)});
  return kSuccess;
}

long Key::OpenSubkey(std::string_view name, Key& subkey) const {
  if (!handle_) return kInvalidHandle;
  // Directly under the root this gives "\name", whose empty first level SplitPath drops. The
  // joined string is a temporary built before the call, so subkey may be this same key.
  return subkey.Open(handle_->root, handle_->path + "\\" + std::string(name));
}

long Key::CreateSubkey(std::string_view name, Key& subkey) const {
  if (!handle_) return kInvalidHandle;
  return subkey.Create(handle_->root, handle_->path + "\\" + std::string(name));
}

long Key::QueryValue(std::string_view name, uint32_t& type, std::string& bytes) const {
  if (!handle_) return kInvalidHandle;
  RegTree tree(RootName(handle_->root));
  RegNode* node = nullptr;
  if (long result = NodeOf(handle_->root, handle_->levels, tree, node); result != kSuccess) return result;
  const RegValue* value = node->FindValue(name);
  if (value == nullptr) return kFileNotFound;
  type = value->type;
  bytes = value->bytes;
  return kSuccess;
}

long Key::SetValue(std::string_view name, uint32_t type, std::string_view bytes) {
  if (!handle_) return kInvalidHandle;
  if (!Writable(name)) return Fail(kInvalidParameter, "a value name with a control character");
  return Modify(handle_->root, [&](RegTree& tree, bool& changed) {
    // Find, not FindOrCreate: a write through an old handle must not bring a deleted key back.
    RegNode* node = tree.Find(handle_->levels);
    if (node == nullptr) return Fail(kKeyDeleted, "the key has been deleted");
    node->SetValue(name, type, bytes);
    changed = true;
    return kSuccess;
  });
}

long Key::DeleteValue(std::string_view name) {
  if (!handle_) return kInvalidHandle;
  return Modify(handle_->root, [&](RegTree& tree, bool& changed) {
    RegNode* node = tree.Find(handle_->levels);
    if (node == nullptr) return Fail(kKeyDeleted, "the key has been deleted");
    changed = node->RemoveValue(name);
    return changed ? kSuccess : kFileNotFound;
  });
}

long Key::EnumKeys(uint32_t index, std::string& name) const {
  if (!handle_) return kInvalidHandle;
  RegTree tree(RootName(handle_->root));
  RegNode* node = nullptr;
  if (long result = NodeOf(handle_->root, handle_->levels, tree, node); result != kSuccess) return result;
  // The file is read again on each call, so indexes shift when keys change. With a, b and c,
  // deleting a after index 0 makes index 1 answer c, not b; delete from the end or restart at 0.
  std::vector<const RegNode*> children = node->SortedChildren();
  if (index >= children.size()) return kNoMoreItems;
  name = children[index]->name;
  return kSuccess;
}

long Key::EnumValues(uint32_t index, std::string& name) const {
  if (!handle_) return kInvalidHandle;
  RegTree tree(RootName(handle_->root));
  RegNode* node = nullptr;
  if (long result = NodeOf(handle_->root, handle_->levels, tree, node); result != kSuccess) return result;
  if (index >= node->values.size()) return kNoMoreItems;
  name = node->values[index].name;
  return kSuccess;
}

long Key::DeleteSubtree(std::string_view name) {
  if (!handle_) return kInvalidHandle;
  // An empty name, or one of backslashes alone, would join to this key's own path and delete the
  // key itself.
  if (SplitPath(name).empty()) return kInvalidParameter;
  return DeleteTree(handle_->root, handle_->path + "\\" + std::string(name));
}

long DeleteTree(Root root, std::string_view path) {
  std::vector<std::string> levels = SplitPath(path);
  if (levels.empty()) return Fail(kInvalidParameter, "refusing to delete a whole root");
  return Modify(root, [&](RegTree& tree, bool& changed) {
    changed = tree.Remove(levels);
    return changed ? kSuccess : kFileNotFound;
  });
}

}  // namespace platform::registry
