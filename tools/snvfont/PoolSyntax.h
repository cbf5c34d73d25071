#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The words of a unit pool source that both its reader and its writer use:
// phones, unit kinds, sample formats and rule words, each written one way
// and read back to the same value.

namespace snvfont {

// A phone by its SAMPA spelling, or 0xHH for a code without a spelling
// that can stand as a word of the source (none, a blank, '#', '"', '/',
// '_' or a spelling that reads as a context position).
std::string PhoneWord(uint8_t code);
std::optional<uint8_t> ParsePhoneWord(const std::string& word);

// voiced, unvoiced, waveform, rules, or the number of another kind.
std::string KindWord(uint16_t kind);
std::optional<uint16_t> ParseKindWord(const std::string& word);

// linear16, unsigned8, alaw, mulaw, ima-adpcm, log8, or a number.
std::string FormatWord(uint16_t format);
std::optional<uint16_t> ParseFormatWord(const std::string& word);

// A rule word as the words of its source line:
//   widen right | widen left
//   use CLASS LEFT RIGHT on POSITION weight PERCENT
//     LEFT and RIGHT are phones, or @N for the phone at context position N
//   word 0xXXXXXXXX   (any other bits)
std::string RuleWordText(uint32_t word);
// The rule word of a line's words; nullopt with the reason in error.
std::optional<uint32_t> ParseRuleWord(const std::vector<std::string>& words, std::string& error);

// A number in decimal or 0x hexadecimal within [low, high].
std::optional<int64_t> ParseNumber(const std::string& word, int64_t low, int64_t high);

}  // namespace snvfont
