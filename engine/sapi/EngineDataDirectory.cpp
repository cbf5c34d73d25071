/*
 * Resolves one directory string by trying sources in order, with an empty string meaning no
 * answer. Find asks the registry first and calls Default only when that gives nothing. The short
 * Default passes the build's macros to the long one, which decides from the paths and, for a build
 * without a tree, from the disk.
 */
#include "engine/sapi/EngineDataDirectory.h"

#include <algorithm>
#include <filesystem>

#include "platform/file/FilePath.h"
#include "platform/registry/Registry.h"

namespace snv {

namespace {

std::string QueryRoot(platform::registry::Root root) {
  platform::registry::Key key;
  if (key.Open(root, EngineDataDirectory::KeyPath) != platform::registry::kSuccess) return {};
  char buffer[EngineDataDirectory::BufferSize] = {};
  uint32_t size = sizeof buffer;
  if (key.QueryString(EngineDataDirectory::ValueName, buffer, &size) != platform::registry::kSuccess) return {};
  // A registry string may be stored without its terminating zero; this keeps the conversion to
  // std::string inside the buffer.
  buffer[sizeof buffer - 1] = '\0';
  return buffer;
}

bool IsInside(const std::filesystem::path& path, const std::filesystem::path& folder) {
  // Compares whole path components: for folder /a/b, the path /a/bc/x stops at b against bc and is
  // outside, though its text begins alike.
  auto [end, unused] = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
  (void)unused;
  return end == folder.end();
}

}  // namespace

std::string EngineDataDirectory::FromRegistry() {
  std::string directory = QueryRoot(platform::registry::Root::CurrentUser);
  // A user value that exists but is empty also gives way to the machine's.
  if (!directory.empty()) return directory;
  return QueryRoot(platform::registry::Root::LocalMachine);
}

std::string EngineDataDirectory::Default(const std::string& libraryPath) {
  return Default(libraryPath, SONVEL_BUILD_TREE, SONVEL_BUILD_VOICES_DIR);
}

std::string EngineDataDirectory::Default(const std::string& libraryPath, const std::string& buildTree,
                                         const std::string& buildVoices) {
  bool knowsTree = !buildTree.empty();
  if (libraryPath.empty()) return knowsTree ? buildVoices : std::string();
  // Normalizing resolves dot segments by text alone, so /t/out/../lib/x is compared as /t/lib/x.
  std::filesystem::path library = platform::PathFromUtf8(libraryPath).lexically_normal();
  if (knowsTree && IsInside(library, platform::PathFromUtf8(buildTree).lexically_normal())) return buildVoices;
  std::filesystem::path voices = library.parent_path() / "voices";
  std::error_code error;
  // A build that knows its tree skips the disk check. The error_code overload makes a failed check
  // count as no folder instead of throwing.
  if (knowsTree || std::filesystem::is_directory(voices, error)) return platform::Utf8FromPath(voices);
  return platform::Utf8FromPath(library.parent_path());
}

std::string EngineDataDirectory::Find(const std::string& libraryPath) {
  std::string directory = FromRegistry();
  return directory.empty() ? Default(libraryPath) : directory;
}

}  // namespace snv
