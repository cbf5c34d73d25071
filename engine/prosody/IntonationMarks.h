#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// What IntonationBase knows of each unit of a call: whether it is a word,
// and the requests its records make. A mark of 0 requests nothing, 1 lets
// the data set choose the type, 255 (phrase marks only) is a record without
// a type, and any other value is a type key. On input a phrase mark stands
// on the first unit of its phrase; after MovePhraseMarksToPhraseEnds on the
// last.

namespace snv {

namespace intonation_mark {
inline constexpr uint8_t None = 0;
inline constexpr uint8_t Choose = 1;
inline constexpr uint8_t Untyped = 255;
// An IP, AP or RP mark that names a phrase (neither none nor untyped).
constexpr bool IsPhrase(uint8_t mark) { return mark != None && mark != Untyped; }
}  // namespace intonation_mark

// Suppression bits, from PCNoIP, PCNoAP, PCNoRP, PCNoAccent, PCNoMoreAccent.
namespace suppress {
inline constexpr uint8_t IP = 0x01;
inline constexpr uint8_t AP = 0x02;
inline constexpr uint8_t RP = 0x04;
inline constexpr uint8_t Accent = 0x08;
inline constexpr uint8_t LaterAccents = 0x10;
}  // namespace suppress

struct UnitMarks {
  bool word = false;  // the unit carries phoneme DATA
  uint8_t accent = 0;
  uint8_t boundaryTone = 0;
  uint8_t rp = 0;
  uint8_t ap = 0;
  uint8_t ip = 0;
  uint8_t suppression = 0;
};

// The marks of one call. The arrays are kept from call to call.
class IntonationMarks {
 public:
  // Reads every unit's marks and the sentence type; false when the input
  // holds no unit. Throws std::bad_alloc.
  bool Read(const uint8_t* units, uint32_t length);
  // Sentence type 1 at least; a first IP (with its AP and RP) on unit 0
  // when the call has a word; an IP start after every six APs.
  void Normalise();
  // Every phrase mark moves on to the last unit before the next unit that
  // carries a mark of the same or a higher level.
  void MovePhraseMarksToPhraseEnds();
  // Clears what the suppression bits forbid; PCNoMoreAccent silences the
  // accents to the end of its IP.
  void Suppress();

  std::vector<UnitMarks>& Units() { return units_; }
  const std::vector<UnitMarks>& Units() const { return units_; }
  uint8_t SentenceType() const { return sentenceType_; }
  bool HasWord() const;

 private:
  void ReadRecords(UnitMarks& marks, uint32_t kind, uint32_t info);
  // The unit whose marks decide whether the marks of unit i move on to unit
  // i + 1: unit i + 1 when it is a word, else the next word after it; the
  // unit count when there is none.
  size_t DecidingUnit(size_t i) const;
  template <typename Blocks>
  void MoveOnward(uint8_t UnitMarks::*mark, uint8_t UnitMarks::*companion, Blocks blocks);

  std::vector<UnitMarks> units_;
  uint8_t sentenceType_ = 0;
};

}  // namespace snv
