#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The phoneme inventory: one byte per phoneme or mark, each with a fixed
// SAMPA spelling (empty for unused codes). Code 0x7F is the pause.

namespace snv {

inline constexpr uint8_t PhonemePause = 0x7F;

// The SAMPA text of a code ("" when the code has none).
const char* SampaOf(uint8_t code);

// Codes to SAMPA text: the spellings concatenated.
std::string CodesToSampa(const uint8_t* codes, size_t n);

// The code whose spelling is the longest one at text[at], and that
// spelling's length; false when no spelling begins there.
bool SampaCodeAt(std::string_view text, size_t at, uint8_t& code, size_t& length);

// SAMPA text to codes, taking at each position the longest spelling that
// matches there; nothing when some position matches no spelling.
std::optional<std::vector<uint8_t>> SampaToCodes(std::string_view text);

// Phoneme items as they travel in the DATA of phoneme units.
namespace phoneme_item {
inline constexpr uint16_t CodeMask = 0x00FF;
inline constexpr uint16_t StressMask = 0x0300;
inline constexpr uint16_t StressPrimary = 0x0100;
inline constexpr uint16_t StressSecondary = 0x0200;
inline constexpr uint16_t BoundaryMask = 0x0C00;
inline constexpr uint16_t BoundarySyllable = 0x0400;
inline constexpr uint16_t BoundaryWord = 0x0800;
inline constexpr uint16_t LengthMask = 0x3000;
inline constexpr uint16_t MorphStart = 0x4000;
inline constexpr uint16_t Nucleus = 0x8000;
}  // namespace phoneme_item

// One line of phoneme items: boundary mark, stress mark, SAMPA, length mark.
std::string PhonemeItemsText(const uint8_t* data, size_t bytes);

}  // namespace snv
