/*
 * Writes a dump's text together with its side files so that either all of it replaces the earlier
 * dump or none does. Side files are first written to a hidden staging folder, then whole top-level
 * folders are renamed into place, and the text follows. FolderSwap remembers each rename and
 * undoes them in its destructor unless Done was called.
 */
#include "tools/snvfont/DumpFiles.h"

#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <stdexcept>
#include <utility>
#include <vector>

#include "tools/snvfont/OutputFile.h"

namespace snvfont {

namespace {

namespace fs = std::filesystem;

fs::path MakeStagingFolder(const fs::path& dir) {
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    fs::path staging = dir / (".snvfont-dump-" + std::to_string(random()));
    std::error_code error;
    // False both for a name already taken and for a real error, so each leads to another random
    // name until the attempts run out.
    if (fs::create_directory(staging, error)) return staging;
  }
  throw std::runtime_error((dir / ".snvfont-dump-*").string() + ": cannot make a folder for the dump's files");
}

void WriteFile(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  // Tested after close, so that a failure while flushing the last bytes is noticed too.
  if (!out) throw std::runtime_error(path.string() + ": cannot be written");
}

// The folders in place: each earlier one moved aside first, and moved back
// when anything fails.
class FolderSwap {
 public:
  explicit FolderSwap(fs::path staging) : staging_(std::move(staging)) {}
  ~FolderSwap() {
    std::error_code ignored;
    if (!done_) {
      // Newest first: the new folder is removed, then the earlier one moves back. Errors are
      // ignored because a destructor must not throw.
      for (auto it = moved_.rbegin(); it != moved_.rend(); ++it) {
        fs::remove_all(it->first, ignored);
        if (!it->second.empty()) fs::rename(it->second, it->first, ignored);
      }
    }
    // After Done this also deletes the earlier folders, which were kept inside the staging folder.
    fs::remove_all(staging_, ignored);
  }

  void Put(const fs::path& target, const std::string& folder) {
    fs::path earlier;
    if (fs::exists(fs::symlink_status(target))) {
      // The link itself is examined, so a symbolic link to a folder is refused and not replaced.
      if (!fs::is_directory(fs::symlink_status(target)))
        throw std::runtime_error(target.string() + ": is in the way of the dump's folder and is not one");
      earlier = staging_ / (folder + ".earlier");
      fs::rename(target, earlier);
      moved_.push_back({target, earlier});
    } else {
      // An empty path records that nothing was there before, so undoing just removes the new
      // folder.
      moved_.push_back({target, fs::path()});
    }
    fs::rename(staging_ / folder, target);
  }
  void Done() { done_ = true; }

 private:
  fs::path staging_;
  std::vector<std::pair<fs::path, fs::path>> moved_;  // target, earlier folder kept aside
  bool done_ = false;
};

}  // namespace

void WriteDumpWithFiles(const std::string& output, const FontTextDump& dump) {
  if (dump.files.empty()) {
    WriteOutputFile(output, dump.text);
    return;
  }
  fs::path dir = fs::path(output).parent_path();
  if (dir.empty()) dir = ".";
  fs::path staging = MakeStagingFolder(dir);
  FolderSwap swap(staging);
  try {
    std::set<std::string> folders;
    for (const auto& [name, bytes] : dump.files) {
      WriteFile(staging / name, bytes);
      // The first part of the path, once per folder: "pool/a.wav" and "pool/b.wav" both give
      // "pool".
      folders.insert(fs::path(name).begin()->string());
    }
    for (const std::string& folder : folders) swap.Put(dir / folder, folder);
    WriteOutputFile(output, dump.text);
  } catch (const fs::filesystem_error& error) {
    throw std::runtime_error(error.path1().string() + ": " + error.code().message());
  }
  swap.Done();
}

}  // namespace snvfont
