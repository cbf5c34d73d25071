#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The marked code string: phoneme items as a byte string, the form in which
// the parser's post-lexical substitutions and the PhonFX rules see a word.
// Per item, in this order: 0x02 for a morph start; "-" for a syllable
// boundary, "#" for a word or compound-part start, "," for a soft junction;
// "'" for primary and '"' for secondary stress; 0x04 for a nucleus; the
// phoneme code; ":" when the length bits are 1. Written as SAMPA text through
// the code table, 0x02 reads "|" and 0x04 vanishes.

namespace snv {

namespace marked_code {
inline constexpr uint8_t MorphStart = 0x02;
inline constexpr uint8_t Nucleus = 0x04;
inline constexpr uint8_t Syllable = '-';
inline constexpr uint8_t Word = '#';
inline constexpr uint8_t Junction = ',';
inline constexpr uint8_t Primary = '\'';
inline constexpr uint8_t Secondary = '"';
inline constexpr uint8_t Length = ':';
}  // namespace marked_code

// The items as a marked code string (without the ending NUL). Items with
// code 0 carry no phoneme and are left out.
std::string ItemsToMarkedCodes(const uint16_t* items, size_t count);

// The same into a buffer the caller keeps (its contents are replaced).
void ItemsToMarkedCodes(const uint16_t* items, size_t count, std::string& marked);

// The string read back into items: the marks set the bits of the next item,
// every other byte is a phoneme code, and ":" right after a code gives that
// item length 1 (a ":" anywhere else is dropped). Reading stops at a NUL.
std::vector<uint16_t> MarkedCodesToItems(std::string_view marked);
void MarkedCodesToItems(std::string_view marked, std::vector<uint16_t>& items);

// The items as SAMPA text, marks included ("|" for a morph start).
std::string ItemsToSampaText(const uint16_t* items, size_t count);

// SAMPA text with marks back to items; nothing when some position is no
// SAMPA symbol of the code table.
std::optional<std::vector<uint16_t>> SampaTextToItems(std::string_view text);

}  // namespace snv
