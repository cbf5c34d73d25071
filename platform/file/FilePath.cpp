/*
 * Converts between UTF-8 strings and filesystem paths by way of char8_t text, which the standard
 * library takes as UTF-8 whatever the narrow code page is.
 */
#include "platform/file/FilePath.h"

#include <string_view>

namespace platform {

std::filesystem::path PathFromUtf8(const std::string& path) {
  std::u8string_view text(reinterpret_cast<const char8_t*>(path.data()), path.size());
  return std::filesystem::path(text);
}

std::string Utf8FromPath(const std::filesystem::path& path) {
  std::u8string text = path.u8string();
  return std::string(reinterpret_cast<const char*>(text.data()), text.size());
}

}  // namespace platform
