/*
 * Turns a font's voice reading into a list row and takes the row apart again. Gender and age are
 * kept twice: as words on the text's second line for display, and as flag bits, from which the
 * single words are later derived without parsing the text.
 */
#include "fontmanager/core/FontRow.h"

#include "engine/framework/Catalogue.h"
#include "fontmanager/core/FontText.h"

namespace fontmanager {

namespace {

uint32_t GenderFlag(snv::VoiceGender gender) {
  switch (gender) {
    case snv::VoiceGender::Male:
      return snv::FlagMale;
    case snv::VoiceGender::Female:
      return snv::FlagFemale;
    case snv::VoiceGender::Unknown:
      break;
  }
  // Unknown sets no bit, so the row's flags then say nothing about the gender.
  return 0;
}

uint32_t AgeFlag(snv::VoiceAge age) {
  switch (age) {
    case snv::VoiceAge::Child:
      return snv::FlagChild;
    case snv::VoiceAge::Teen:
      return snv::FlagTeen;
    case snv::VoiceAge::Adult:
      return snv::FlagAdult;
    case snv::VoiceAge::Senior:
      return snv::FlagSenior;
    case snv::VoiceAge::Unknown:
      break;
  }
  return 0;
}

}  // namespace

FontRow HeadingRow() { return FontRow{HeadingText, 0, RowHeading}; }

FontRow RowForVoice(const snv::VoiceReading& voice) {
  FontRow row;
  row.text = Utf8FromFontText(voice.name);
  // A font that states only one of the two gets no second line, yet the flag for the one it states
  // is still set below.
  if (voice.gender != snv::VoiceGender::Unknown && voice.age != snv::VoiceAge::Unknown) {
    row.text = row.text + "\n" + snv::GenderWord(voice.gender) + ", " + snv::AgeWord(voice.age);
  }
  row.fontFlags = GenderFlag(voice.gender) | AgeFlag(voice.age);
  // FontList::Click toggles a check only when both of these bits are set.
  row.state = RowCheckable | RowCheckBoxActive;
  return row;
}

// Without a line break find gives npos, and substr then returns the whole text.
std::string VoiceNameOf(const FontRow& row) { return row.text.substr(0, row.text.find('\n')); }

std::string SecondLineOf(const FontRow& row) {
  size_t lineBreak = row.text.find('\n');
  return lineBreak == std::string::npos ? std::string() : row.text.substr(lineBreak + 1);
}

// The second line is removed before the cut, so it never ends up in a token name.
std::string TokenNameOf(const FontRow& row) { return FirstCharacters(VoiceNameOf(row), MaxTokenNameLength); }

const char* GenderWordOf(const FontRow& row) { return snv::GenderWord(snv::GenderFromFlags(row.fontFlags)); }

const char* AgeWordOf(const FontRow& row) { return snv::AgeWord(snv::AgeFromFlags(row.fontFlags)); }

}  // namespace fontmanager
