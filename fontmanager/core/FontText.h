#pragma once

#include <string>
#include <string_view>

// Fonts hold their names as 8-bit text in the system's ANSI code page
// (Windows-1252 elsewhere than on Windows), as the engine compares them; the
// registry and the dialogs take UTF-8.

namespace fontmanager {

std::string Utf8FromFontText(std::string_view text);

// The first `count` characters of UTF-8 text (all of it when shorter).
std::string FirstCharacters(std::string_view text, size_t count);

}  // namespace fontmanager
