#pragma once

#include <string>
#include <string_view>

#include "platform/com/ComTypes.h"

// UTF-8 (the command line, files, the registry) to and from UTF-16 (SAPI).

namespace sonvel {

using Utf16String = std::basic_string<WCHAR>;

// Throws std::runtime_error naming the byte offset of the first sequence
// that is not UTF-8.
Utf16String Utf16FromUtf8(std::string_view text);
// For text from others that must be spoken all the same: every byte that
// is not part of a UTF-8 sequence becomes U+FFFD.
Utf16String Utf16FromUtf8Lenient(std::string_view text);
// Unpaired surrogates become U+FFFD.
std::string Utf8FromUtf16(const WCHAR* text, size_t length);
std::string Utf8FromUtf16(const WCHAR* zeroEnded);

}  // namespace sonvel
