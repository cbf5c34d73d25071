#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The phone set of the German voice: eSpeak NG's phoneme names mapped to
// the engine's phoneme codes, read from the table in espeak-de.phones. The
// acoustic recipe and the lexicon both map through this one table.

namespace german {

enum class PhoneClass {
  Vowel,
  Schwa,
  Diphthong,
  NasalVowel,
  Nasal,
  Liquid,
  Glide,
  Stop,
  Affricate,
  Fricative,
  Glottal,
  Pause,
  None,  // belongs to the phone before it, makes none of its own
};

std::optional<PhoneClass> PhoneClassByName(std::string_view name);
const char* PhoneClassName(PhoneClass phoneClass);

// Vowels of every kind: the nucleus of a syllable.
bool IsVowelClass(PhoneClass phoneClass);
// Voiced continuants that join a vowel without a closure.
bool IsSonorantClass(PhoneClass phoneClass);
// Phones that begin with a closure: stops, affricates, the glottal stop.
bool HasClosure(PhoneClass phoneClass);

struct PhoneEntry {
  std::string espeak;  // eSpeak NG's phoneme name
  std::string sampa;   // the engine's SAMPA text, length mark included; "-" for none
  uint8_t code = 0;    // the engine's phoneme code; 0 for PhoneClass::None
  bool isLong = false;
  PhoneClass phoneClass = PhoneClass::None;
};

class PhoneTable {
 public:
  // Reads the table; throws std::runtime_error naming the file and line of
  // the first fault (unknown class, SAMPA text outside the code table, a
  // name listed twice).
  static PhoneTable Load(const std::string& path);
  static PhoneTable Parse(std::string_view text, const std::string& origin);

  // The entry of an eSpeak phoneme name; none when the table lacks it.
  const PhoneEntry* Find(std::string_view espeak) const;

  // The entry that units of a code are recorded from: the first listed
  // for that code. None for a code no entry gives.
  const PhoneEntry* Representative(uint8_t code) const;

  // Every code the table gives (pause included), ascending.
  std::vector<uint8_t> Codes() const;

  // The class of the phones of a code (that of its representative).
  PhoneClass ClassOf(uint8_t code) const;

  const std::vector<PhoneEntry>& Entries() const { return entries_; }

 private:
  std::vector<PhoneEntry> entries_;
  std::map<std::string, size_t, std::less<>> byName_;
  std::map<uint8_t, size_t> representative_;
};

// A transcription of eSpeak NG (phoneme names separated by blanks, words by
// two blanks, stress marks before a name) split into its phoneme names.
struct TranscribedPhone {
  std::string espeak;
  int stress = 0;  // 0 none, 1 primary ('), 2 secondary (,)
};
using TranscribedWord = std::vector<TranscribedPhone>;
std::vector<TranscribedWord> SplitTranscription(std::string_view text);

// The language switches that eSpeak NG writes as "(en)" ... "(de)": a
// transcription that holds one reads a word as foreign.
bool HasLanguageSwitch(std::string_view text);

}  // namespace german
