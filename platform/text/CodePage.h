#pragma once

#include <cstddef>
#include <string>

#include "platform/com/ComTypes.h"

// Conversions between SAPI's UTF-16 text and the engine's 8-bit text in the
// system ANSI code page (Windows-1252 where the system names none other).
// Characters the code page lacks become '?', as Windows converts them.

namespace platform {

using WideString = std::basic_string<WCHAR>;

// Converts `length` UTF-16 units. Never writes more than `length` bytes to
// `out` (one byte per character; a surrogate pair gives one '?'); returns
// the number of bytes written.
size_t AnsiFromWide(const WCHAR* text, size_t length, char* out);
std::string AnsiFromWide(const WCHAR* text, size_t length);

// One UTF-16 unit per byte.
WideString WideFromAnsi(const char* text, size_t length);
WideString WideFromAnsi(const std::string& text);

}  // namespace platform
