#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Rule texts live in the font as Windows-1252; their sources and the
// terminal speak UTF-8. Bytes with no readable character of their own are
// written "\x{HH}" in a source.

namespace snvfont {

// The Unicode code point of a Windows-1252 byte; nullopt for the five bytes
// the code page leaves undefined.
std::optional<uint32_t> Cp1252ToUnicode(uint8_t byte);
// The Windows-1252 byte of a code point; nullopt when there is none.
std::optional<uint8_t> UnicodeToCp1252(uint32_t codePoint);

// UTF-8 text with "\x{HH}" escapes to Windows-1252 bytes. On a fault returns
// nullopt and says why in error.
std::optional<std::string> SourceToCp1252(std::string_view utf8, std::string& error);

// For each byte SourceToCp1252 makes of a valid source text, the index of
// the source character it comes from (an escape "\x{HH}" counts as six
// characters, as an editor shows it).
std::vector<size_t> SourceCharacterIndices(std::string_view utf8);

// Windows-1252 bytes to UTF-8 text: bytes without a plain character
// (controls other than tab, undefined bytes, no-break space, soft hyphen)
// and a backslash that would read as the start of an escape become "\x{HH}".
std::string Cp1252ToSource(std::string_view bytes);

}  // namespace snvfont
