#pragma once

#include <string>
#include <string_view>

#include "engine/text/ExceptionDictionary.h"

// The user's own pronunciations: "user.dic" in the engine's data directory,
// UTF-8 text with one entry per line (word, SAMPA transcription and,
// optionally, a part of speech of up to four characters, separated by
// tabs); empty lines and lines beginning with "#" are skipped. A bad line is
// reported in the trace with its number and skipped; the others still count.

namespace snv {

inline constexpr char UserDictionaryName[] = "user.dic";

// Adds the entries of the text to the dictionary; returns how many.
size_t ReadUserDictionaryText(std::string_view text, ExceptionDictionary& dictionary);

// The same for the file "user.dic" in the directory; 0 when there is none.
size_t ReadUserDictionary(const std::string& directory, ExceptionDictionary& dictionary);

}  // namespace snv
