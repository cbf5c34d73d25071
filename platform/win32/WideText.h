#pragma once

#include <string>
#include <string_view>

// UTF-8, the platform layer's text for names and paths, to and from
// Windows' UTF-16.

namespace platform::win32 {

std::wstring WideFromUtf8(std::string_view text);
std::string Utf8FromWide(const wchar_t* text, size_t length);
std::string Utf8FromWide(const std::wstring& text);

}  // namespace platform::win32
