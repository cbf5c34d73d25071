/*
 * Turns source text into tokens, and tokens into bytes and back, for the parser compilers.
 * SourceLines cuts the text into lines and has Tokenize split each one; the compilers then pass
 * single tokens to the parsing functions, which throw CompileError with the line number when a
 * token doesn't fit. The text functions go the other way and choose spellings that the tokenizer
 * and the parsers can take in again. Tokens are views into the source, so the source string must
 * outlive the lines made from it.
 */
#include "tools/snvfont/ParserSourceText.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <optional>

#include "engine/framework/Phonemes.h"
#include "tools/snvfont/RuleCharset.h"

namespace snvfont {

namespace {

// The carriage return counts as a blank, so that lines ending in CR LF don't leave it stuck to
// their last token.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Returns -1 for anything that is no digit; callers test for a negative value before using the
// result.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// Splits at blanks, except that a token starting with "/" runs to the next slash and may hold
// blanks or "#". Both characters are special only at the front of a token: "a#b" is one token,
// while "a #b" is "a" and a comment.
void Tokenize(std::string_view line, int number, std::vector<std::string_view>& tokens) {
  tokens.clear();
  size_t at = 0;
  while (at < line.size()) {
    if (IsBlank(line[at])) {
      ++at;
      continue;
    }
    if (line[at] == '#') return;  // a comment to the end of the line
    size_t end = at + 1;
    if (line[at] == '/') {
      while (end < line.size() && line[end] != '/') ++end;
      if (end >= line.size()) throw CompileError(number, "a phoneme string is not closed with '/'");
      // The closing slash belongs to the token. What follows needs no blank before it: "/a/b"
      // gives "/a/" and "b".
      ++end;
    } else {
      while (end < line.size() && !IsBlank(line[end])) ++end;
    }
    tokens.push_back(line.substr(at, end - at));
    at = end;
  }
}

std::vector<SourceLine> SourceLines(std::string_view source) {
  std::vector<SourceLine> lines;
  int number = 0;
  for (size_t start = 0; start <= source.size();) {
    size_t end = source.find('\n', start);
    if (end == std::string_view::npos) end = source.size();
    const std::string_view text = source.substr(start, end - start);
    start = end + 1;
    ++number;
    SourceLine line;
    line.number = number;
    Tokenize(text, number, line.tokens);
    // Blank and comment lines are dropped but have been counted, so numbers match the source. Each
    // line returned has at least one token, which is why the compilers read tokens[0] unchecked.
    if (!line.tokens.empty()) lines.push_back(std::move(line));
    if (end == source.size()) break;
  }
  return lines;
}

// Takes decimal digits, or hexadecimal ones after "0x". The whole token must be digits, so signs,
// blanks and an empty token are errors, and so is a value above max.
uint32_t ParseNumber(std::string_view token, uint32_t max, int line, const std::string& what) {
  uint64_t value = 0;
  size_t at = 0;
  // A bare "0x" isn't long enough to count as hexadecimal; it is read as decimal and fails at the
  // "x".
  const bool hex = token.size() > 2 && token[0] == '0' && (token[1] == 'x' || token[1] == 'X');
  if (hex) at = 2;
  bool digits = false;
  for (; at < token.size(); ++at) {
    const int d = HexDigit(token[at]);
    if (d < 0 || (!hex && d > 9)) break;
    value = value * (hex ? 16 : 10) + static_cast<uint64_t>(d);
    digits = true;
    // Stopping at the first value above max keeps the sum from overflowing however long the token
    // is: at most a 32-bit value is multiplied by 16, which 64 bits hold easily.
    if (value > max) break;
  }
  // For "12a" the loop stops with at 2 while the size is 3, so the rest of the token is noticed.
  if (!digits || at != token.size() || value > max)
    throw CompileError(line, what + " is a number from 0 to " + std::to_string(max) + ", not '" + std::string(token) + "'");
  return static_cast<uint32_t>(value);
}

std::string_view TokenAt(const SourceLine& line, size_t index, const std::string& what) {
  if (index >= line.tokens.size()) throw CompileError(line.number, "missing " + what);
  return line.tokens[index];
}

void ExpectTokens(const SourceLine& line, size_t count, const std::string& form) {
  if (line.tokens.size() != count) throw CompileError(line.number, "expected '" + form + "'");
}

// Returns one byte per phoneme. Blanks between symbols are skipped, so they can keep apart symbols
// that would otherwise read as one, and "//" gives an empty string.
std::string ParsePhonemes(std::string_view token, int line) {
  if (token.size() < 2 || token.front() != '/' || token.back() != '/')
    throw CompileError(line, "expected a phoneme string in slashes, not '" + std::string(token) + "'");
  const std::string_view text = token.substr(1, token.size() - 2);
  std::string codes;
  for (size_t at = 0; at < text.size();) {
    if (text[at] == ' ' || text[at] == '\t') {
      ++at;
      continue;
    }
    if (text[at] == '$') {
      // Both digits must lie within the text. The second is looked at only if the first was good,
      // because high is also -1 when the text is too short.
      const int high = at + 2 < text.size() ? HexDigit(text[at + 1]) : -1;
      const int low = high >= 0 ? HexDigit(text[at + 2]) : -1;
      if (low < 0) throw CompileError(line, "'$' in a phoneme string needs two hexadecimal digits");
      codes += static_cast<char>(high * 16 + low);
      at += 3;
      continue;
    }
    uint8_t code = 0;
    size_t length = 0;
    if (!snv::SampaCodeAt(text, at, code, length))
      throw CompileError(line, "'" + std::string(text.substr(at)) + "' in /" + std::string(text) +
                                   "/ does not begin with a SAMPA symbol");
    codes += static_cast<char>(code);
    // The length found by the lookup carries the loop past the whole symbol, which may be several
    // characters long.
    at += length;
  }
  return codes;
}

std::string PhonemeText(std::string_view codes) {
  std::string text = "/";
  for (const char c : codes) {
    const auto code = static_cast<uint8_t>(c);
    const char* spelling = snv::SampaOf(code);
    // A spelling that starts with a blank would be skipped by ParsePhonemes, so such a code is
    // written as "$HH", like 0 and codes with no spelling.
    if (code == 0 || spelling[0] == '\0' || spelling[0] == ' ') {
      char escape[4];
      std::snprintf(escape, sizeof escape, "$%02X", code);
      text += escape;
    } else {
      text += spelling;
    }
  }
  text += '/';
  // Spellings that run together into a longer one are written by code.
  try {
    if (ParsePhonemes(text, 0) == codes) return text;
  } catch (const CompileError&) {
  }
  text = "/";
  for (const char c : codes) {
    char escape[4];
    std::snprintf(escape, sizeof escape, "$%02X", static_cast<uint8_t>(c));
    text += escape;
  }
  return text + "/";
}

// Reads one character, plain or written as an escape like "\x{41}", and returns its CP1252 byte.
// The position at moves on only after success, so ParseRange can go on from there.
uint8_t ParseCharacter(std::string_view text, size_t& at, int line) {
  if (at >= text.size()) throw CompileError(line, "missing a character");
  size_t length = 1;
  if (text.compare(at, 3, "\\x{") == 0 && text.size() - at >= 6 && text[at + 5] == '}') {
    length = 6;
  } else {
    const auto lead = static_cast<uint8_t>(text[at]);
    // The first byte of a UTF-8 character tells its length: "Ä" is C3 84, and C3 means two bytes.
    // If the text ends early, substr yields what is left and the conversion decides.
    length = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : 4;
  }
  std::string error;
  const std::optional<std::string> bytes = SourceToCp1252(text.substr(at, length), error);
  if (!bytes || bytes->size() != 1) throw CompileError(line, error.empty() ? "not one character" : error);
  at += length;
  return static_cast<uint8_t>((*bytes)[0]);
}

std::string CharacterText(uint8_t byte) {
  // Written raw, blanks would split the token, and "#" or "/" at its front would start a comment
  // or a phoneme string.
  if (byte <= ' ' || byte == '#' || byte == '/' || byte == 0x7F) {
    char escape[8];
    std::snprintf(escape, sizeof escape, "\\x{%02X}", byte);
    return escape;
  }
  return Cp1252ToSource(std::string_view(reinterpret_cast<const char*>(&byte), 1));
}

std::string ParseLetters(std::string_view token, int line) {
  std::string error;
  const std::optional<std::string> bytes = SourceToCp1252(token, error);
  if (!bytes) throw CompileError(line, error);
  return *bytes;
}

std::string LettersText(std::string_view bytes) {
  std::string text;
  size_t start = 0;
  // "#" starts a comment and "/" a phoneme string only at the front.
  if (!bytes.empty() && (bytes[0] == '#' || bytes[0] == '/')) {
    // Only this first character needs the escape, so "a/b" stays readable while "/b" becomes
    // "\x{2F}b".
    text += CharacterText(static_cast<uint8_t>(bytes[0]));
    start = 1;
  }
  // Runs between blanks as the rule sources write them; each blank escaped.
  while (start < bytes.size()) {
    size_t blank = start;
    while (blank < bytes.size() && bytes[blank] != ' ' && bytes[blank] != '\t') ++blank;
    text += Cp1252ToSource(bytes.substr(start, blank - start));
    if (blank < bytes.size()) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x{%02X}", static_cast<uint8_t>(bytes[blank]));
      text += escape;
    }
    // Steps over the blank just escaped. "a b" is written as "a", "\x{20}" and "b"; after the last
    // run start passes the size and the loop ends.
    start = blank + 1;
  }
  return text;
}

std::string HexText(std::string_view bytes) {
  std::string text;
  char hex[4];
  for (const char c : bytes) {
    // Without the cast, a char above 7F could be negative and print as more than two digits.
    std::snprintf(hex, sizeof hex, "%02x", static_cast<uint8_t>(c));
    text += hex;
  }
  return text;
}

std::string ParseHex(std::string_view token, int line, const std::string& what) {
  // The even length has to be settled first, because the loop reads digits in pairs and would look
  // past the end of an odd token.
  if (token.size() % 2 != 0) throw CompileError(line, what + " needs an even number of hexadecimal digits");
  std::string bytes;
  for (size_t i = 0; i < token.size(); i += 2) {
    const int high = HexDigit(token[i]), low = HexDigit(token[i + 1]);
    if (high < 0 || low < 0) throw CompileError(line, what + " is hexadecimal digits, not '" + std::string(token) + "'");
    bytes += static_cast<char>(high * 16 + low);
  }
  return bytes;
}

}  // namespace snvfont
