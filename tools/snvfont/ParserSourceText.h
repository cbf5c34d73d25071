#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tools/snvfont/PayloadCompiler.h"

// What the parser-data sources share: lines of blank-separated tokens (a
// token that begins with "#" starts a comment to the end of the line; one
// that begins with "/" runs to the next "/", blanks included), numbers,
// characters and phoneme strings.
//
// A phoneme string is SAMPA text between slashes, "/h'aUs/": the spellings
// of the engine's code table, longest first; "$HH" stands for the code HH
// (for the blank, and for codes without a spelling); blanks are ignored.

namespace snvfont {

struct SourceLine {
  int number = 0;
  std::vector<std::string_view> tokens;
};

// The lines of a source with their tokens; comments and empty lines left out.
std::vector<SourceLine> SourceLines(std::string_view source);
// The tokens of one line.
void Tokenize(std::string_view line, int number, std::vector<std::string_view>& tokens);

// A decimal or 0x number no larger than max; throws CompileError naming what.
uint32_t ParseNumber(std::string_view token, uint32_t max, int line, const std::string& what);
// The token at `index`, or a CompileError saying what is missing.
std::string_view TokenAt(const SourceLine& line, size_t index, const std::string& what);
// Throws unless the line has exactly `count` tokens.
void ExpectTokens(const SourceLine& line, size_t count, const std::string& form);

// "/.../" to code bytes, and back.
std::string ParsePhonemes(std::string_view token, int line);
std::string PhonemeText(std::string_view codes);

// One character of the source (UTF-8 or "\x{HH}") as its Windows-1252 byte;
// `at` moves past it. Throws when there is none.
uint8_t ParseCharacter(std::string_view text, size_t& at, int line);
// A byte as the source writes it: the character, or "\x{HH}" for a blank,
// a control and any byte without a plain character of its own.
std::string CharacterText(uint8_t byte);
// Letters of a word (UTF-8, "\x{HH}") to bytes, and back.
std::string ParseLetters(std::string_view token, int line);
std::string LettersText(std::string_view bytes);

std::string HexText(std::string_view bytes);
std::string ParseHex(std::string_view token, int line, const std::string& what);

}  // namespace snvfont
