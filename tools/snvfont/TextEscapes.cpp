/*
 * Writes bytes as a quoted ASCII text with escapes and judges whether bytes read as text at all.
 */
#include "tools/snvfont/TextEscapes.h"

#include <cstdio>

namespace snvfont {

std::string Quote(std::string_view bytes) {
  std::string out = "\"";
  for (char c : bytes) {
    auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      case '\0': out += "\\0"; break;
      default:
        if (byte >= 0x20 && byte < 0x7F) {
          out += c;
        } else {
          char hex[8];
          std::snprintf(hex, sizeof hex, "\\x%02X", byte);
          out += hex;
        }
    }
  }
  return out + "\"";
}

// A NUL is accepted only as the last byte, as the end of a C string: "ab" with a NUL after it is
// text, a NUL between the letters is not. An empty input counts as text.
bool LooksLikeText(std::string_view bytes) {
  for (size_t i = 0; i < bytes.size(); ++i) {
    auto byte = static_cast<unsigned char>(bytes[i]);
    bool terminator = byte == 0 && i + 1 == bytes.size();
    if (!terminator && byte < 0x20 && byte != '\n' && byte != '\t' && byte != '\r') return false;
    if (byte == 0x7F) return false;
  }
  return true;
}

}  // namespace snvfont
