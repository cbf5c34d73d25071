/*
 * Writes output under a ".part" name beside its destination and renames it into place once
 * complete. A failed write removes the partial output and passes the exception on.
 */
#include "voices/german/sound/SourceFolder.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace german {

namespace fs = std::filesystem;

namespace {

void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Errors from opening and writing stay in the stream's state, so this one check after the flush
  // covers them too.
  if (!out.flush()) throw std::runtime_error(path.string() + ": cannot write");
}

}  // namespace

void WriteSourceFolder(const std::string& folder, const std::string& sourceName, const std::string& source,
                       const std::map<std::string, std::string>& files) {
  const fs::path target(folder);
  const fs::path temporary = target.string() + ".part";
  // Leftovers of an interrupted run would otherwise end up in the new folder.
  fs::remove_all(temporary);
  fs::create_directories(temporary);
  try {
    for (const auto& [name, bytes] : files) WriteFile(temporary / name, bytes);
    WriteFile(temporary / sourceName, source);
  } catch (...) {
    fs::remove_all(temporary);
    throw;
  }
  // A rename cannot replace a folder that has content.
  fs::remove_all(target);
  fs::rename(temporary, target);
}

void WriteTextFile(const std::string& path, const std::string& text) {
  const fs::path temporary = path + ".part";
  try {
    WriteFile(temporary, text);
  } catch (...) {
    fs::remove(temporary);
    throw;
  }
  fs::rename(temporary, path);
}

}  // namespace german
