#pragma once

#include <cstdint>
#include <string>

#include "engine/fonts/ContainerHeader.h"
#include "engine/fonts/ContainerSource.h"
#include "engine/framework/Uuid.h"

// How the programs outside the engine read a speech font: the font manager
// wants the voice's name, gender and age; the installer wants to know
// whether a file is a font, which voice it is and how new it is.

namespace snv {

enum class VoiceGender { Unknown, Male, Female };
enum class VoiceAge { Unknown, Child, Teen, Adult, Senior };

// From "FLAG" bits; of several bits the later one of the table wins
// (female over male; senior over adult over teen over child).
VoiceGender GenderFromFlags(uint32_t flags);
VoiceAge AgeFromFlags(uint32_t flags);
const char* GenderWord(VoiceGender gender);  // "Male", "Female", "" when unknown
const char* AgeWord(VoiceAge age);           // "Child", "Teen", "Adult", "Senior", ""

// The font manager's reading: the first top-level "FONT", its descendants
// depth-first in file order; each "NAME" gives the name (a later one
// replaces an earlier), each 4-byte "FLAG" gender and age.
struct VoiceReading {
  std::string name;
  VoiceGender gender = VoiceGender::Unknown;
  VoiceAge age = VoiceAge::Unknown;
};
// 1 when the file loads and a non-empty name was found.
int ReadVoiceForManager(const std::string& path, VoiceReading& out);
int ReadVoiceForManager(const uint8_t* bytes, size_t size, VoiceReading& out);

// The installer's reading: a font has the normal or reversed magic and type
// "SNV4"; its identity is the first "UUID" leaf met depth-first.
struct SetupReading {
  bool isFont = false;
  CreationTime time;
  bool hasIdentity = false;
  Uuid identity;
};
// 1 when the file is a speech font (the identity may still be missing).
int ReadFontForSetup(const std::string& path, SetupReading& out);
int ReadFontForSetup(ContainerSource& source, SetupReading& out);

// Two fonts with the same identity are the same voice.
bool IsSameVoice(const SetupReading& a, const SetupReading& b);
// a was created later than b (year, month, day, hour, minute).
bool IsNewerFont(const SetupReading& a, const SetupReading& b);

}  // namespace snv
