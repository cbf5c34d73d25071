/*
 * Converts between UTF-8 and UTF-16 by measuring first and then filling a string of that size;
 * empty text or a failed measurement gives an empty string.
 */
#include "platform/win32/WideText.h"

#include <windows.h>

namespace platform::win32 {

std::wstring WideFromUtf8(std::string_view text) {
  if (text.empty()) return {};
  int length = static_cast<int>(text.size());
  // Because the length is passed explicitly, the count includes no closing zero; the string keeps
  // its own. Counting one would leave a stray zero at the end of the result.
  int needed = MultiByteToWideChar(CP_UTF8, 0, text.data(), length, nullptr, 0);
  if (needed <= 0) return {};
  std::wstring result(static_cast<size_t>(needed), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), length, result.data(), needed);
  return result;
}

std::string Utf8FromWide(const wchar_t* text, size_t length) {
  if (length == 0) return {};
  int units = static_cast<int>(length);
  int needed = WideCharToMultiByte(CP_UTF8, 0, text, units, nullptr, 0, nullptr, nullptr);
  if (needed <= 0) return {};
  std::string result(static_cast<size_t>(needed), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, units, result.data(), needed, nullptr, nullptr);
  return result;
}

std::string Utf8FromWide(const std::wstring& text) { return Utf8FromWide(text.data(), text.size()); }

}  // namespace platform::win32
