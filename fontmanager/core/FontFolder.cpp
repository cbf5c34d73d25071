/*
 * Walks one folder without entering its subfolders, keeps the regular files with the font
 * extension and has the engine read each. A font that does not read is left out, so callers get a
 * shorter list and no error.
 */
#include "fontmanager/core/FontFolder.h"

#include <filesystem>
#include <system_error>

#include "platform/file/FilePath.h"

namespace fontmanager {

namespace {

bool HasFontExtension(const std::filesystem::path& path) {
  std::string extension = platform::Utf8FromPath(path.extension());
  // The extension comes with its dot, ".SNV" for "A.SNV"; the size test also keeps the indexing
  // below in range.
  if (extension.size() != 4 || extension[0] != '.') return false;
  const char* wanted = "snv";
  for (size_t i = 0; i < 3; ++i) {
    char c = extension[i + 1];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != wanted[i]) return false;
  }
  return true;
}

}  // namespace

std::vector<std::string> FontFilesIn(const std::string& directory) {
  std::vector<std::string> files;
  if (directory.empty()) return files;
  // A folder that cannot be listed, or stops being listable, gives no more
  // fonts; nothing throws.
  std::error_code error;
  for (std::filesystem::directory_iterator it(platform::PathFromUtf8(directory), error), end; !error && it != end;
       it.increment(error)) {
    // Separate from `error`, which ends the loop: an entry whose kind cannot be found out is
    // skipped and the walk goes on.
    std::error_code kindError;
    if (it->is_regular_file(kindError) && HasFontExtension(it->path())) {
      files.push_back(platform::Utf8FromPath(it->path()));
    }
  }
  return files;
}

std::vector<FontVoice> ReadFontVoices(const std::string& directory) {
  std::vector<FontVoice> voices;
  for (const std::string& path : FontFilesIn(directory)) {
    FontVoice font{path, {}};
    if (snv::ReadVoiceForManager(path, font.voice)) voices.push_back(std::move(font));
  }
  return voices;
}

}  // namespace fontmanager
