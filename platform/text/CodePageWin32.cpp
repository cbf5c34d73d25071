/*
 * Converts between UTF-16 and the system's ANSI code page. The Windows conversion is called twice,
 * first without a buffer to learn the size, then to fill one. A failure gives empty output, and
 * input beyond kMaxConversion units or bytes is not converted.
 */
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/text/CodePage.h"

namespace platform {

namespace {

// The Windows calls count in int. With two bytes per unit this many units need 2147483646 bytes,
// which still fits.
constexpr size_t kMaxConversion = 0x7FFFFFFF / 2;

}  // namespace

size_t AnsiFromWide(const WCHAR* text, size_t length, char* out) {
  // Windows treats a length of zero as an error, so empty text is answered here.
  if (length == 0) return 0;
  length = std::min(length, kMaxConversion);
  int units = static_cast<int>(length);
  // A double-byte code page may need two bytes for a character: convert in
  // full, then keep what fits the caller's one byte per character.
  int needed = WideCharToMultiByte(CP_ACP, 0, text, units, nullptr, 0, nullptr, nullptr);
  if (needed <= 0) return 0;
  std::vector<char> converted(static_cast<size_t>(needed));
  int written = WideCharToMultiByte(CP_ACP, 0, text, units, converted.data(), needed, nullptr, nullptr);
  if (written <= 0) return 0;
  // Two units that convert to four bytes keep the first two, since out has room for length bytes
  // only.
  size_t kept = std::min(static_cast<size_t>(written), length);
  std::memcpy(out, converted.data(), kept);
  return kept;
}

std::string AnsiFromWide(const WCHAR* text, size_t length) {
  std::string result(length, '\0');
  result.resize(AnsiFromWide(text, length, result.data()));
  return result;
}

WideString WideFromAnsi(const char* text, size_t length) {
  if (length == 0) return WideString();
  length = std::min(length, kMaxConversion);
  int bytes = static_cast<int>(length);
  int needed = MultiByteToWideChar(CP_ACP, 0, text, bytes, nullptr, 0);
  if (needed <= 0) return WideString();
  WideString result(static_cast<size_t>(needed), 0);
  int written = MultiByteToWideChar(CP_ACP, 0, text, bytes, result.data(), needed);
  result.resize(written > 0 ? static_cast<size_t>(written) : 0);
  return result;
}

WideString WideFromAnsi(const std::string& text) { return WideFromAnsi(text.data(), text.size()); }

}  // namespace platform
