#pragma once

#include <cstdint>
#include <string>

#include "engine/fonts/FontReadings.h"

// One row of the font list: the heading, or a font with its voice name and,
// on a second line, its gender and age.

namespace fontmanager {

inline constexpr uint32_t RowCheckable = 0x01;
inline constexpr uint32_t RowChecked = 0x02;
inline constexpr uint32_t RowSelected = 0x04;
inline constexpr uint32_t RowCheckBoxActive = 0x08;
inline constexpr uint32_t RowHeading = 0x10;

inline constexpr const char* HeadingText = "SonvelFonts®";

// Token names are cut to this many characters.
inline constexpr size_t MaxTokenNameLength = 63;

struct FontRow {
  std::string text;        // UTF-8
  uint32_t fontFlags = 0;  // the gender and age bits of the font's "FLAG"
  uint32_t state = 0;
};

FontRow HeadingRow();
// An unchecked, checkable row; its text gets the second line when the font
// states both a gender and an age.
FontRow RowForVoice(const snv::VoiceReading& voice);

std::string VoiceNameOf(const FontRow& row);   // the first line
std::string SecondLineOf(const FontRow& row);  // empty without one
// The first line, at most MaxTokenNameLength characters.
std::string TokenNameOf(const FontRow& row);
const char* GenderWordOf(const FontRow& row);
const char* AgeWordOf(const FontRow& row);

}  // namespace fontmanager
