/*
 * Converts wide text and GUIDs for output; 40 characters hold a GUID's 38 and the terminator.
 */
#include "tests/windows/ClientText.h"

#include <objbase.h>

std::string Narrow(const std::wstring& text) {
  std::string out;
  for (wchar_t c : text) out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
  return out;
}

std::wstring GuidText(REFGUID guid) {
  wchar_t text[40] = {};
  StringFromGUID2(guid, text, 40);
  return text;
}
