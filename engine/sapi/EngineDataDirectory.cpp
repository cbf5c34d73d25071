#include "engine/sapi/EngineDataDirectory.h"

#include <algorithm>
#include <filesystem>

#include "platform/registry/Registry.h"

namespace snv {

namespace {

std::string QueryRoot(platform::registry::Root root) {
  platform::registry::Key key;
  if (key.Open(root, EngineDataDirectory::KeyPath) != platform::registry::kSuccess) return {};
  char buffer[EngineDataDirectory::BufferSize] = {};
  uint32_t size = sizeof buffer;
  if (key.QueryString(EngineDataDirectory::ValueName, buffer, &size) != platform::registry::kSuccess) return {};
  buffer[sizeof buffer - 1] = '\0';
  return buffer;
}

bool IsInside(const std::filesystem::path& path, const std::filesystem::path& folder) {
  auto [end, unused] = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
  (void)unused;
  return end == folder.end();
}

}  // namespace

std::string EngineDataDirectory::FromRegistry() {
  std::string directory = QueryRoot(platform::registry::Root::CurrentUser);
  if (!directory.empty()) return directory;
  return QueryRoot(platform::registry::Root::LocalMachine);
}

std::string EngineDataDirectory::Default(const std::string& libraryPath) {
  const std::filesystem::path buildTree = SONVEL_BUILD_TREE;
  const std::string buildVoices = SONVEL_BUILD_VOICES_DIR;
  if (libraryPath.empty()) return buildVoices;
  std::filesystem::path library = std::filesystem::path(libraryPath).lexically_normal();
  if (IsInside(library, buildTree.lexically_normal())) return buildVoices;
  return (library.parent_path() / "voices").string();
}

std::string EngineDataDirectory::Find(const std::string& libraryPath) {
  std::string directory = FromRegistry();
  return directory.empty() ? Default(libraryPath) : directory;
}

}  // namespace snv
